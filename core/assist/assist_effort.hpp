#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// How much the model may think before it answers; the raw value is the word the provider takes.
// allCases<AssistEffort>() lists them from least to most.
enum class AssistEffort : std::uint8_t { low, medium, high, xhigh, max };

template <>
struct RawNames<AssistEffort> {
    static constexpr std::pair<AssistEffort, std::string_view> table[] = {
        {AssistEffort::low, "low"},
        {AssistEffort::medium, "medium"},
        {AssistEffort::high, "high"},
        {AssistEffort::xhigh, "xhigh"},
        {AssistEffort::max, "max"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::AssistEffort> : velmo::RawValueHash<velmo::AssistEffort> {};
