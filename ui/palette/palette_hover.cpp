#include "ui/palette/palette_hover.hpp"

#include <cmath>

namespace velmo {
namespace {

// A row's report passes through the toolkit's float transforms and comes out a few
// hundred-thousandths of a pixel off the pointer's own place (500.00003 for 500): places are
// compared on a 1/256 px grid, far finer than any real movement.
Point onGrid(Point location) noexcept {
    return {std::round(location.x * 256) / 256, std::round(location.y * 256) / 256};
}

}  // namespace

bool PaletteHover::pointerAt(Point location) noexcept {
    location = onGrid(location);
    const bool moved = pointer_ && *pointer_ != location;
    pointer_ = location;
    return moved;
}

void PaletteHover::restsAt(Point location) noexcept { pointer_ = onGrid(location); }

}  // namespace velmo
