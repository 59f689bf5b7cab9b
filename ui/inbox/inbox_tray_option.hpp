#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/hash/hash_fields.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// A place the list can be asked to show: all accounts together, or one account.
struct AccountChoice {
    std::string id;  // "accounts.all", or the account's id
    Place place;
    std::string title;
    std::optional<std::string> detail{};  // none where it would repeat the title
    std::int64_t unreadCount = 0;
    bool operator==(const AccountChoice&) const = default;
};

// One row of the from and accounts trays.
struct InboxTrayOption {
    std::string id;  // a sender's address, an account choice's id, or "accounts.add"
    std::string title;
    std::optional<std::string> detail{};
    std::int64_t count = 0;  // unread threads of an account; 0 for senders
    bool isCurrent = false;  // the row stands for what the list shows now
    bool operator==(const InboxTrayOption&) const = default;
};

// What triage and the to-do list do in their own trays. Each part is optional: a tray whose
// part is missing has no rows and lets its keys pass without effect.
struct InboxTrayParts {
    std::function<int()> snoozeRowCount{};
    std::function<int()> spaceRowCount{};
    // The add-to-space tray's row that starts a new space; none without one.
    std::function<std::optional<int>()> newSpaceRow{};
    // Acts on a row of the snooze, add-to-space or failure tray.
    std::function<void(int row)> chooseTriageOption{};
    // Makes the space named in the add-to-space tray.
    std::function<void()> confirmNewSpaceName{};
    std::function<int()> todoRowCount{};
    std::function<void(int row)> highlightTodoRow{};
    std::function<void(int step)> moveTodoHighlight{};
    std::function<void()> confirmTodoTray{};
    // A character typed, none for Delete, into the to-do tray's field that last held the
    // keyboard; true when the field took it.
    std::function<bool(const std::optional<std::string>& typed)> typeIntoTodoTray{};
};

}  // namespace velmo

template <>
struct std::hash<velmo::InboxTrayOption> {
    std::size_t operator()(const velmo::InboxTrayOption& option) const noexcept {
        return velmo::hashFields(option.id, option.title, option.detail, option.count, option.isCurrent);
    }
};
