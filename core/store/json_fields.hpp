#pragma once
// Strict keyed reading of the JSON objects kept in database columns, for every type that the
// column codec stores: members are looked up by exact key; a required member must be present and
// not null, an optional one may be missing or null; a value of the wrong JSON kind throws the JSON
// library's type_error and a missing required member its out_of_range, so no partial value is
// ever produced. Include only from .cpp files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmo::JSONFields {

// A member kept as its stored JSON, for types that later subsystems own.
inline nlohmann::json asIs(const nlohmann::json& value) { return value; }


const nlohmann::json& object(const nlohmann::json& value);
const nlohmann::json& member(const nlohmann::json& object, std::string_view key);
// Null for a missing key or JSON null.
const nlohmann::json* optionalMember(const nlohmann::json& object, std::string_view key);

std::string string(const nlohmann::json& value);
bool boolean(const nlohmann::json& value);
// A JSON integer within 64 signed bits; 1.0 and true are refused.
std::int64_t int64(const nlohmann::json& value);
std::vector<std::string> strings(const nlohmann::json& value);
const nlohmann::json& array(const nlohmann::json& value);

template <class Read>
auto optionalValue(const nlohmann::json& object, std::string_view key, Read read)
    -> std::optional<decltype(read(std::declval<const nlohmann::json&>()))> {
    if (const nlohmann::json* found = optionalMember(object, key)) return read(*found);
    return std::nullopt;
}

// The member of an object that codes a case with data, keyed by the case's name. Keys that name
// no case are ignored; no case key, or more than one, is the JSON library's type_error with the
// text "Invalid number of keys found, expected one.".
struct CaseMember {
    std::size_t index = 0;  // into the names given
    const nlohmann::json* value = nullptr;
};
CaseMember caseMember(const nlohmann::json& object, std::span<const std::string_view> caseNames);

// Types whose own from_json is strict (addresses, timestamps, stored enums, records).
template <class T>
T value(const nlohmann::json& json) {
    return json.get<T>();
}

// Absent optionals are left out of the object.
template <class T>
void putIfPresent(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
    if (value) object[std::string(key)] = *value;
}

}  // namespace velmo::JSONFields
