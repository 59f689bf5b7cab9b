#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/content/login_secrets.hpp"
#include "core/notifications/notification_action.hpp"
#include "core/notifications/notification_target.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One notification to present. A post with the identifier of a delivered notification replaces it.
struct NotificationPost {
    // How it is delivered: `alert` interrupts, `quiet` arrives without interrupting.
    enum class Presentation { alert, quiet };

    std::string identifier{};  // a NotificationIdentifier
    std::string groupID{};     // notifications of one group are shown together
    std::string title{};
    std::optional<std::string> subtitle{};
    std::string body{};
    NotificationTarget target{};  // written into the user info
    Presentation presentation = Presentation::alert;
    bool playsSound = false;
    std::optional<LoginSecret::Kind> loginSecret{};  // the secret the post offers to copy or open

    // Its buttons, in order, by target: a thread's follow its sign-in secret; a failed send has
    // retry, a follow-up remind again, a to-do done; a space summary and a sent notice have none.
    [[nodiscard]] std::span<const NotificationAction> actions() const noexcept;

    bool operator==(const NotificationPost&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationPost> {
    std::size_t operator()(const velmo::NotificationPost& post) const noexcept {
        return velmo::hashFields(post.identifier, post.groupID, post.title, post.subtitle, post.body, post.target,
                                 post.presentation, post.playsSound, post.loginSecret);
    }
};
