#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Why the model's answer, though it came, cannot be used.
enum class AssistIncomplete : std::uint8_t {
    outputLimit,    // it stopped at the output-token limit
    contextWindow,  // the prompt and answer exceeded the model's context window
    noSuggestion,   // it held no usable wording
};

template <>
struct RawNames<AssistIncomplete> {
    static constexpr std::pair<AssistIncomplete, std::string_view> table[] = {
        {AssistIncomplete::outputLimit, "outputLimit"},
        {AssistIncomplete::contextWindow, "contextWindow"},
        {AssistIncomplete::noSuggestion, "noSuggestion"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::AssistIncomplete> : velmo::RawValueHash<velmo::AssistIncomplete> {};
