#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/json_value.hpp"

namespace velmo {

// The answer object a rewrite asks the model for: {"alternatives": ["...", ...]}.
struct AlternativesPayload {
    std::vector<std::string> alternatives{};

    // The JSON schema of this object sent with every rewrite: built once, on first use, from any
    // thread, and the same value ever after.
    [[nodiscard]] static const JSONValue& schema();

    // Absent unless the text is a JSON object whose "alternatives" is an array of strings; its
    // other keys are ignored.
    [[nodiscard]] static std::optional<AlternativesPayload> decode(std::string_view text);

    bool operator==(const AlternativesPayload&) const = default;
};

}  // namespace velmo
