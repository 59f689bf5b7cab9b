#pragma once
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// A user space as notifications name it: its id and its display name as stored.
struct NotificationSpace {
    std::string id{};
    std::string name{};

    bool operator==(const NotificationSpace&) const = default;
};

// {"id": ..., "name": ...}; reading needs both as strings and ignores other keys.
void to_json(nlohmann::json& json, const NotificationSpace& space);
void from_json(const nlohmann::json& json, NotificationSpace& space);

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationSpace> {
    std::size_t operator()(const velmo::NotificationSpace& space) const noexcept {
        return velmo::hashFields(space.id, space.name);
    }
};
