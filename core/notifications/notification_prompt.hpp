#pragma once
#include <cstddef>
#include <functional>
#include <variant>

#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_permission.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// What the application's notification card shows. Never stored.
struct NotificationPrompt {
    // Notifications are off; say where to turn them on: the desktop's settings when `bySystem`,
    // else the application's own.
    struct Declined {
        bool bySystem = false;
        bool operator==(const Declined&) const = default;
    };
    // No card.
    struct None {
        bool operator==(const None&) const = default;
    };
    // The offer: why notifications help, with the choice to turn them on or not now.
    struct Explain {
        bool operator==(const Explain&) const = default;
    };

    std::variant<Declined, None, Explain> value = None{};

    [[nodiscard]] static NotificationPrompt declined(bool bySystem) noexcept { return {Declined{bySystem}}; }
    [[nodiscard]] static NotificationPrompt none() noexcept { return {None{}}; }
    [[nodiscard]] static NotificationPrompt explain() noexcept { return {Explain{}}; }

    // The card for the answer so far. The desktop's verdict counts only while the offer stands:
    // once it has decided either way, the offer is not shown again. A decline is explained only
    // until the user has been told where to turn notifications on.
    [[nodiscard]] static NotificationPrompt decide(const NotificationAuthorization& authorization,
                                                   const NotificationPermission& permission) noexcept;

    bool operator==(const NotificationPrompt&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationPrompt> {
    std::size_t operator()(const velmo::NotificationPrompt& prompt) const noexcept {
        const auto* declined = std::get_if<velmo::NotificationPrompt::Declined>(&prompt.value);
        return velmo::hashFields(prompt.value.index(), declined && declined->bySystem);
    }
};
