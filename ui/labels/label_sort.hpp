#pragma once
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The order of the labels inside each section of the labels screen. `allCases` gives the choices
// in the order the chooser lists them.
enum class LabelSort { threads, name, lastActivity, manual };

template <>
struct RawNames<LabelSort> {
    static constexpr std::pair<LabelSort, std::string_view> table[] = {
        {LabelSort::threads, "threads"},
        {LabelSort::name, "name"},
        {LabelSort::lastActivity, "lastActivity"},
        {LabelSort::manual, "manual"},
    };
};

// LabelSort's defaultsKey: the user-defaults key under which the chosen sort is kept, as its raw
// text.
inline constexpr std::string_view labelSortDefaultsKey = "labels.sort";

// The chooser's label: "Threads", "Name", "Last activity", "Your order".
[[nodiscard]] std::string_view title(LabelSort sort) noexcept;

}  // namespace velmo

template <>
struct std::hash<velmo::LabelSort> : velmo::RawValueHash<velmo::LabelSort> {};
