#pragma once
#include <optional>

#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"

namespace velmo {

// How a row of the search's lists (a completion, a recent search) is drawn from its button's state
// and whether the keyboard's highlight is on it: the selected surface while highlighted or
// pressed, the quiet fill under the pointer, no ground at rest or disabled; the text primary
// while highlighted or while an enabled row is hovered or pressed, secondary otherwise.
namespace SearchRowLook {

inline constexpr double completionRadius = 8;
inline constexpr double recentRadius = 12;

[[nodiscard]] std::optional<ColorToken> ground(const ControlState& state, bool highlighted) noexcept;
[[nodiscard]] ColorToken text(const ControlState& state, bool highlighted) noexcept;

}  // namespace SearchRowLook

}  // namespace velmo
