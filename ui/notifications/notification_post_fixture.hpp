#pragma once
// Test fixture: a post about mail from Cleo, in the all-mail group. Include only from tests.
#include <optional>
#include <string>
#include <utility>

#include "core/notifications/notification_post.hpp"

namespace velmo {

inline NotificationPost cleosNotificationPost(std::string identifier, NotificationTarget target,
                                              std::optional<LoginSecret::Kind> secret = std::nullopt) {
    return NotificationPost{.identifier = std::move(identifier),
                            .groupID = "velmo.all",
                            .title = "Cleo",
                            .subtitle = "Lunch",
                            .body = "Are you free",
                            .target = std::move(target),
                            .loginSecret = secret};
}

}  // namespace velmo
