/*
 * Holds exactly one of three reactions to a notification, with the pressed button carried only by
 * the action case, and supplies a hash to match its equality.
 */
#pragma once
#include <cstddef>
#include <functional>
#include <variant>

#include "core/notifications/notification_action.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// What the user did with a delivered notification.
struct NotificationResponse {
    // Clicked the notification itself.
    struct Open {
        bool operator==(const Open&) const = default;
    };
    // Pressed one of its buttons.
    struct Action {
        NotificationAction action = NotificationAction::archive;
        bool operator==(const Action&) const = default;
    };
    struct Dismiss {
        bool operator==(const Dismiss&) const = default;
    };

    // A default-built response is an Open. The order of the alternatives sets the index that goes
    // into the hash.
    std::variant<Open, Action, Dismiss> value = Open{};

    bool operator==(const NotificationResponse&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationResponse> {
    std::size_t operator()(const velmo::NotificationResponse& response) const noexcept {
        const auto* action = std::get_if<velmo::NotificationResponse::Action>(&response.value);
        // Open and Dismiss carry no data, so the index alone distinguishes them; a button press
        // adds which action it was.
        return action ? velmo::hashFields(response.value.index(), action->action)
                      : velmo::hashFields(response.value.index());
    }
};
