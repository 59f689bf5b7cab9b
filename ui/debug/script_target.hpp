#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// A number of a script's argument: a decimal number and nothing else around it (no spaces, no
// sign but a leading minus), finite; none otherwise.
[[nodiscard]] std::optional<double> scriptDecimal(std::string_view text);
// The numbers among the pieces of `argument` between `separator`s: empty pieces and pieces that
// are no decimal number are dropped.
[[nodiscard]] std::vector<double> scriptNumbers(std::string_view argument, char separator);

// A script's target point "x,y": a point of the window's content in points, from its top left,
// y downwards. The argument is cut at commas (empty pieces dropped) and the pieces that are no
// decimal number are dropped; exactly two numbers must remain ("10,a,20" is (10, 20), "10,20,30"
// is none).
[[nodiscard]] std::optional<Point> scriptTargetPoint(std::string_view argument);

// The pointer's path of a "drag" argument, two target points joined by ">" (empty pieces and
// pieces that are no point dropped): the first point, then twelve moves from it to the second in
// even steps, the last at the second. None unless exactly two points remain.
inline constexpr int kScriptDragMoves = 12;
[[nodiscard]] std::optional<std::vector<Point>> scriptDragPath(std::string_view argument);

}  // namespace velmo
