#include "core/store/json_fields.hpp"

#include <limits>

namespace velmo::JSONFields {

namespace {

[[noreturn]] void wrongKind(std::string_view expected, const nlohmann::json& value) {
    throw nlohmann::json::type_error::create(302, "type must be " + std::string(expected) + ", but is " + value.type_name(),
                                             nullptr);
}

}  // namespace

const nlohmann::json& object(const nlohmann::json& value) {
    if (!value.is_object()) wrongKind("object", value);
    return value;
}

const nlohmann::json& member(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json& found = object(json).at(std::string(key));
    if (found.is_null()) wrongKind("a value for \"" + std::string(key) + "\"", found);
    return found;
}

const nlohmann::json* optionalMember(const nlohmann::json& json, std::string_view key) {
    const auto found = object(json).find(std::string(key));
    if (found == json.end() || found->is_null()) return nullptr;
    return &*found;
}

std::string string(const nlohmann::json& value) {
    if (!value.is_string()) wrongKind("string", value);
    return value.get<std::string>();
}

bool boolean(const nlohmann::json& value) {
    if (!value.is_boolean()) wrongKind("boolean", value);
    return value.get<bool>();
}

std::int64_t int64(const nlohmann::json& value) {
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        wrongKind("a signed 64-bit integer", value);
    }
    if (!value.is_number_integer()) wrongKind("integer", value);
    return value.get<std::int64_t>();
}

const nlohmann::json& array(const nlohmann::json& value) {
    if (!value.is_array()) wrongKind("array", value);
    return value;
}

CaseMember caseMember(const nlohmann::json& json, std::span<const std::string_view> caseNames) {
    CaseMember found;
    std::size_t count = 0;
    // Looking up each case name keeps the cost independent of how many other keys the object holds.
    for (std::size_t index = 0; index < caseNames.size(); ++index) {
        const auto member = object(json).find(std::string(caseNames[index]));
        if (member == json.end()) continue;
        found = CaseMember{.index = index, .value = &*member};
        ++count;
    }
    if (count != 1) throw nlohmann::json::type_error::create(302, "Invalid number of keys found, expected one.", &json);
    return found;
}

std::vector<std::string> strings(const nlohmann::json& value) {
    std::vector<std::string> texts;
    texts.reserve(array(value).size());
    for (const nlohmann::json& element : value) texts.push_back(string(element));
    return texts;
}

}  // namespace velmo::JSONFields
