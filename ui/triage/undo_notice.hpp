#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "ui/values/thread_action.hpp"
#include "ui/values/thread_list_layout.hpp"

namespace velmo {

// The offer to undo a triage action, on screen until its receipt's deadline.
struct UndoNotice {
    ThreadActionReceipt receipt{};
    std::string title{};
    std::chrono::system_clock::time_point startedAt{};
    // Rows that left the list for the action, numbered in the layout before they left.
    ThreadListLayout::RowSet departedRows{};

    bool operator==(const UndoNotice&) const = default;
};

// The action that can be done again after an undo.
struct RedoableAction {
    ThreadAction action{};
    std::vector<ThreadID> threads{};  // in the receipt's order

    bool operator==(const RedoableAction&) const = default;
};

}  // namespace velmo
