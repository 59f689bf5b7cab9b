#include "ui/design/row_ground.hpp"

#include <algorithm>

namespace velmo {

RowGroundLook RowGroundLook::of(RowGround ground, bool isDark, int scaleFactor) noexcept {
    switch (ground) {
        case RowGround::none:
            return {};
        case RowGround::hover:
            return {ColorToken::fillHover, std::nullopt, 0, 0};
        case RowGround::selected:
            // A shadow on a dark ground reads as dirt, so the dark card stands on its hairline.
            return {ColorToken::surfaceRaised, ColorToken::separator, 1.0 / std::max(1, scaleFactor), isDark ? 0.0 : 0.06};
    }
    return {};
}

}  // namespace velmo
