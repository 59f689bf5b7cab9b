#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "core/notifications/notification_post.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One step of a plan handed to the presenter, performed in order.
struct NotificationOperation {
    // Deliver the post, replacing a delivered one with its identifier.
    struct Post {
        NotificationPost post{};
        bool operator==(const Post&) const = default;
    };
    // Remove the delivered notification with this identifier; nothing when none is delivered.
    struct Withdraw {
        std::string identifier{};
        bool operator==(const Withdraw&) const = default;
    };

    std::variant<Post, Withdraw> value = Withdraw{};

    bool operator==(const NotificationOperation&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationOperation> {
    std::size_t operator()(const velmo::NotificationOperation& operation) const noexcept {
        if (const auto* post = std::get_if<velmo::NotificationOperation::Post>(&operation.value)) {
            return velmo::hashFields(0, post->post);
        }
        return velmo::hashFields(1, std::get<velmo::NotificationOperation::Withdraw>(operation.value).identifier);
    }
};
