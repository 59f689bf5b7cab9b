#pragma once
#include <string_view>

#include "ui/onboarding/planned_space.hpp"

namespace velmo::detail {

// Whether the space's name, or the Gmail label of a label space, is `name` letter case aside
// (full Unicode lowercasing). Both sides are compared as they stand: callers trim what they pass.
[[nodiscard]] bool namesSpaceOrLabel(const PlannedSpace& space, std::string_view name);

}  // namespace velmo::detail
