#pragma once
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// Where the intro film's controls are, in window coordinates (origin at the top left, points):
// the film's click rule leaves clicks inside them to the buttons. The controls write it while
// they are shown; the host empties it when the film ends. Main thread only.
[[nodiscard]] std::vector<Rect>& filmControlFrames() noexcept;

}  // namespace velmo
