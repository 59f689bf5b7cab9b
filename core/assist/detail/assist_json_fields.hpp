#pragma once
// Included only by core/assist/*.cpp: the readers of the provider's JSON objects. A key that is
// missing or null is absent; any other type than the one due makes the whole object undecodable.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/assist/api_error_body.hpp"

namespace velmo::detail {

// Thrown by the readers, caught where an object is decoded whole.
struct UndecodableAssistJSON {};

// The member `key` of an object when it is present and not null.
inline const nlohmann::json* assistJSONMember(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

inline std::optional<std::string> assistOptionalText(const nlohmann::json& object, const char* key) {
    const auto* member = assistJSONMember(object, key);
    if (!member) return std::nullopt;
    if (!member->is_string()) throw UndecodableAssistJSON{};
    return member->get<std::string>();
}

inline std::string assistRequiredText(const nlohmann::json& object, const char* key) {
    auto text = assistOptionalText(object, key);
    if (!text) throw UndecodableAssistJSON{};
    return std::move(*text);
}

// A signed 64-bit integer; a fraction, an exponent form or a number beyond that range is no integer.
inline std::optional<std::int64_t> assistOptionalInteger(const nlohmann::json& object, const char* key) {
    const auto* member = assistJSONMember(object, key);
    if (!member) return std::nullopt;
    if (member->is_number_integer() && !member->is_number_unsigned()) return member->get<std::int64_t>();
    if (member->is_number_unsigned()) {
        const auto value = member->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(value);
        }
    }
    throw UndecodableAssistJSON{};
}

// The object at `key`, when present; anything but an object there is undecodable.
inline const nlohmann::json* assistOptionalObject(const nlohmann::json& object, const char* key) {
    const auto* member = assistJSONMember(object, key);
    if (member && !member->is_object()) throw UndecodableAssistJSON{};
    return member;
}

inline APIErrorBody assistAPIErrorBody(const nlohmann::json& object) {
    return APIErrorBody{assistOptionalText(object, "type"), assistOptionalText(object, "message")};
}

}  // namespace velmo::detail
