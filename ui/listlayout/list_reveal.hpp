#pragma once
#include <optional>

#include "ui/design/geometry.hpp"

namespace velmo {

// How far the thread list scrolls so that a row the keyboard moved to shows whole, below the
// pinned section header and above the bars floating over the list's bottom.
namespace ListReveal {

// The first floating bar and each further one.
inline constexpr double kFirstBarClearance = 72;
inline constexpr double kFurtherBarClearance = 44;

// `row` and `visible` are in the list's document coordinates (y downwards); `top` and `bottom`
// are the heights covered at either edge. The new y of the visible rectangle's origin, or none
// when the row already shows whole. A row taller than the uncovered height shows its top.
[[nodiscard]] std::optional<double> scrollTop(const Rect& row, const Rect& visible, double top, double bottom);
// The height the floating bars cover at the list's bottom.
[[nodiscard]] double bottomClearance(int floatingBars);

}  // namespace ListReveal

}  // namespace velmo
