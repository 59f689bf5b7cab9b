#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/notifications/notifiable_thread.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The state of the mail database the notification planner decides on.
struct NotificationSnapshot {
    std::vector<std::string> accountIDs{};    // ascending
    std::vector<NotifiableThread> threads{};  // in ThreadRef order
    std::int64_t unreadMustSee = 0;           // unread Must-see inbox threads of every account

    bool operator==(const NotificationSnapshot&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationSnapshot> {
    std::size_t operator()(const velmo::NotificationSnapshot& snapshot) const noexcept {
        return velmo::hashFields(snapshot.accountIDs, snapshot.threads, snapshot.unreadMustSee);
    }
};
