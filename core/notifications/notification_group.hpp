#pragma once
#include <cstddef>
#include <functional>
#include <utility>
#include <variant>

#include "core/notifications/notification_space.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The group a notification about new mail belongs to: one of the user's spaces, or all mail
// for threads in no space. Two space groups are one group when id and name are both equal.
struct NotificationGroup {
    struct Space {
        NotificationSpace space{};
        bool operator==(const Space&) const = default;
    };
    struct All {
        bool operator==(const All&) const = default;
    };

    std::variant<Space, All> value = All{};

    [[nodiscard]] static NotificationGroup all() { return NotificationGroup{All{}}; }
    [[nodiscard]] static NotificationGroup of(NotificationSpace space) {
        return NotificationGroup{Space{std::move(space)}};
    }

    // The space of a space group; none for all mail.
    [[nodiscard]] const NotificationSpace* space() const noexcept {
        const auto* group = std::get_if<Space>(&value);
        return group ? &group->space : nullptr;
    }

    bool operator==(const NotificationGroup&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationGroup> {
    std::size_t operator()(const velmo::NotificationGroup& group) const noexcept {
        const velmo::NotificationSpace* space = group.space();
        return space ? velmo::hashFields(1, *space) : velmo::hashFields(0);
    }
};
