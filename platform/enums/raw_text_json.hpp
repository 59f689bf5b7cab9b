#pragma once
// Include only from .cpp files: it brings in the whole JSON library.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The JSON form shared by the stored enums: the raw text as a JSON string.
template <class E>
void writeRawText(nlohmann::json& json, E value) {
    json = std::string(rawValue(value));
}

// A non-string fails with the JSON library's type error, and so does a text that names no case:
// an unknown text is corrupt data, never a default case.
template <class E>
E readRawText(const nlohmann::json& json, std::string_view typeName) {
    if (!json.is_string()) {
        throw nlohmann::json::type_error::create(
            302, std::string(typeName) + " must be a string, not " + json.type_name(), &json);
    }
    const auto& text = json.get_ref<const std::string&>();
    if (const auto value = fromRaw<E>(text)) return *value;
    throw nlohmann::json::type_error::create(302, "\"" + text + "\" is not a " + std::string(typeName), &json);
}

}  // namespace velmo
