#include "ui/palette/palette_hover.hpp"

namespace velmo {

bool PaletteHover::pointerAt(Point location) noexcept {
    const bool moved = pointer_ && *pointer_ != location;
    pointer_ = location;
    return moved;
}

}  // namespace velmo
