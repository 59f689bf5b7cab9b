#pragma once
// The column codec's templates, for the files that code a stored value of their own type (the
// payloads beside their types); the text forms are those json_column.hpp describes.
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/store/json_column.hpp"

namespace velmo {

// The value's column text, or "null" when it cannot be encoded.
template <class T>
[[nodiscard]] std::string encodeColumnValue(const T& value) noexcept {
    try {
        return columnWriter().write(nlohmann::json(value));
    } catch (const std::exception&) {
        return std::string(kUnencodableColumn);
    }
}

// The payload a column text holds; absent for absent text, text that is not JSON of the type and
// text nested deeper than kMaximumPayloadDepth.
template <class T>
[[nodiscard]] std::optional<T> decodePayloadColumn(const std::optional<std::string>& text) noexcept {
    if (!text || nestsDeeperThan(*text, kMaximumPayloadDepth)) return std::nullopt;
    try {
        return columnReader().read(*text).get<T>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace velmo
