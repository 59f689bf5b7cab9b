#pragma once
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// The ready-made kinds of space, in the order the interface numbers them. Stored as raw text in
// `planned_space.template`.
enum class SpaceTemplate { myTeam, vips, fromTools };

template <>
struct RawNames<SpaceTemplate> {
    static constexpr std::pair<SpaceTemplate, std::string_view> table[] = {
        {SpaceTemplate::myTeam, "myTeam"},
        {SpaceTemplate::vips, "vips"},
        {SpaceTemplate::fromTools, "fromTools"},
    };
};

// "My team", "VIPs", "From tools".
[[nodiscard]] std::string_view title(SpaceTemplate spaceTemplate) noexcept;

}  // namespace velmo
