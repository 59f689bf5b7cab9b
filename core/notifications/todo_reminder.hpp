#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "core/notifications/notification_action.hpp"
#include "core/notifications/notification_target.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One reminder of a due to-do: a notification to deliver at `fireDate`, under "todo/" and the
// to-do's id, with one "Done" button.
struct TodoReminder {
    using Date = std::chrono::system_clock::time_point;

    std::string id{};
    std::string todoID{};
    Date fireDate{};
    std::string title{};
    std::string body{};

    // The id is "todo/" and the to-do's id.
    [[nodiscard]] static TodoReminder make(std::string todoID, Date fireDate, std::string title, std::string body);

    // The to-do the reminder opens.
    [[nodiscard]] NotificationTarget target() const;
    // Its buttons: Done alone.
    [[nodiscard]] static std::span<const NotificationAction> actions() noexcept;

    bool operator==(const TodoReminder&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoReminder> {
    std::size_t operator()(const velmo::TodoReminder& reminder) const noexcept {
        return velmo::hashFields(reminder.id, reminder.todoID, reminder.fireDate.time_since_epoch().count(),
                                 reminder.title, reminder.body);
    }
};
