#pragma once
#include <cstddef>
#include <functional>
#include <variant>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The desktop's verdict on the application's notifications, as the presenter reports it. Never stored.
struct NotificationAuthorization {
    // Notifications may be posted; `badge`: the icon may carry a number too.
    struct Authorized {
        bool badge = false;
        bool operator==(const Authorized&) const = default;
    };
    // The user has not been asked yet.
    struct Undetermined {
        bool operator==(const Undetermined&) const = default;
    };
    // The user refused notifications in the desktop's settings.
    struct Denied {
        bool operator==(const Denied&) const = default;
    };

    std::variant<Authorized, Undetermined, Denied> value = Undetermined{};

    [[nodiscard]] static NotificationAuthorization authorized(bool badge) noexcept { return {Authorized{badge}}; }
    [[nodiscard]] static NotificationAuthorization undetermined() noexcept { return {Undetermined{}}; }
    [[nodiscard]] static NotificationAuthorization denied() noexcept { return {Denied{}}; }

    bool operator==(const NotificationAuthorization&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationAuthorization> {
    std::size_t operator()(const velmo::NotificationAuthorization& authorization) const noexcept {
        const auto* authorized = std::get_if<velmo::NotificationAuthorization::Authorized>(&authorization.value);
        return velmo::hashFields(authorization.value.index(), authorized && authorized->badge);
    }
};
