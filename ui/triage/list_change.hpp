#pragma once
#include <optional>
#include <unordered_set>
#include <variant>

#include "ui/mailbox/thread_action.hpp"
#include "ui/listlayout/thread_list_layout.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Rows the next list snapshot should take away or bring back, recorded when a triage action or
// its undo starts and settled by the next layout rebuild.
struct PendingListChange {
    // Rows of the layout current when the action started, and the action.
    struct Departure {
        ThreadListLayout::RowSet rows{};
        ThreadAction action{};
        bool operator==(const Departure&) const = default;
    };
    // Rows where the returning threads are expected in the next layout, and the action reversed.
    struct Arrival {
        ThreadListLayout::RowSet rows{};
        std::unordered_set<ThreadID> threads{};
        ThreadAction reversing{};
        bool operator==(const Arrival&) const = default;
    };

    std::variant<Departure, Arrival> kind;
    // The open thread follows the selection when it departs (triage from the list).
    bool movesOpenThread = false;

    bool operator==(const PendingListChange&) const = default;
};

// How the table animates its next reload.
struct ListChange {
    int version = 0;  // the layout version this change leads to
    ThreadListLayout::RowSet removed{};  // rows of the previous layout
    ThreadListLayout::RowSet inserted{};  // rows of the new layout
    std::optional<ThreadAction> action{};

    bool operator==(const ListChange&) const = default;
};

}  // namespace velmo
