#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The in-app conversation about notifications, asked before the desktop is: what the user
// answered, and whether they have been told where to turn notifications on after declining.
struct NotificationPermission {
    // The raw texts are the case names, and are stored.
    enum class Answer { notAsked, offered, accepted, declinedInApp, declinedInSystem };

    Answer answer = Answer::notAsked;
    bool saidWhereToTurnOn = false;  // told once; only a reset clears it

    bool operator==(const NotificationPermission&) const = default;
};

template <>
struct RawNames<NotificationPermission::Answer> {
    using A = NotificationPermission::Answer;
    static constexpr std::pair<A, std::string_view> table[] = {
        {A::notAsked, "notAsked"},
        {A::offered, "offered"},
        {A::accepted, "accepted"},
        {A::declinedInApp, "declinedInApp"},
        {A::declinedInSystem, "declinedInSystem"},
    };
};

// {"answer": raw text, "saidWhereToTurnOn": bool}; reading needs both, and an answer that names a
// case, else the JSON library's error.
void to_json(nlohmann::json& json, const NotificationPermission& permission);
void from_json(const nlohmann::json& json, NotificationPermission& permission);

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationPermission::Answer> : velmo::RawValueHash<velmo::NotificationPermission::Answer> {};
template <>
struct std::hash<velmo::NotificationPermission> {
    std::size_t operator()(const velmo::NotificationPermission& permission) const noexcept {
        return velmo::hashFields(permission.answer, permission.saidWhereToTurnOn);
    }
};
