#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "core/store/thread_ref.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// Where the window goes for a response, asked by whichever component owns the target.
struct NotificationNavigation {
    // Open the thread; with `reply`, also start a reply to it.
    struct Thread {
        ThreadRef ref{};
        bool reply = false;
        bool operator==(const Thread&) const = default;
    };
    // Open the space with this id; without one, all mail.
    struct Space {
        std::optional<std::string> id{};
        bool operator==(const Space&) const = default;
    };
    struct Todo {
        std::string id{};
        bool operator==(const Todo&) const = default;
    };

    std::variant<Thread, Space, Todo> value = Space{};

    bool operator==(const NotificationNavigation&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationNavigation> {
    std::size_t operator()(const velmo::NotificationNavigation& navigation) const noexcept {
        using Navigation = velmo::NotificationNavigation;
        const std::size_t index = navigation.value.index();
        if (const auto* thread = std::get_if<Navigation::Thread>(&navigation.value)) {
            return velmo::hashFields(index, thread->ref, thread->reply);
        }
        if (const auto* space = std::get_if<Navigation::Space>(&navigation.value))
            return velmo::hashFields(index, space->id);
        return velmo::hashFields(index, std::get<Navigation::Todo>(navigation.value).id);
    }
};
