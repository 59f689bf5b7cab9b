#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/mail_action.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// What a thread action request hands back: proof that it was queued and what undoing it needs.
// Kept in memory only, never stored.
struct ActionReceipt {
    // One thread for which a pending action was written.
    struct Entry {
        std::string actionID{};  // its pending_action row's
        ThreadRef target{};
        ThreadPatch inverse{};           // as in the row's payload
        std::optional<MailAction> undo{};  // as in the row's payload
        // As in the row's payload: undoing an archive or a snooze gives these labels back.
        std::optional<std::vector<std::string>> inboxLabelIDs{};

        bool operator==(const Entry&) const = default;
    };

    std::string id{};  // the request's ID, the group of every payload it wrote
    MailAction action{};
    std::vector<Entry> entries{};        // in the order of the request's targets
    std::vector<ThreadRef> skipped{};  // targets for which nothing was written
    Timestamp undoableUntil{};

    // The target of every entry, in entry order.
    [[nodiscard]] std::vector<ThreadRef> targets() const;

    bool operator==(const ActionReceipt&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::ActionReceipt::Entry> {
    std::size_t operator()(const velmo::ActionReceipt::Entry& entry) const noexcept;
};

template <>
struct std::hash<velmo::ActionReceipt> {
    std::size_t operator()(const velmo::ActionReceipt& receipt) const noexcept;
};
