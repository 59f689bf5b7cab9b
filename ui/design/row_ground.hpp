#pragma once
#include <optional>

#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"

namespace velmo {

// The ground behind a row of a list made of views: nothing at rest, a soft fill under the
// pointer, a raised card when selected.
enum class RowGround { none, hover, selected };

// Selection wins over hover.
[[nodiscard]] constexpr RowGround rowGround(bool isSelected, bool isHovered) noexcept {
    if (isSelected) return RowGround::selected;
    return isHovered ? RowGround::hover : RowGround::none;
}

// The ground of a tray's choosable line (a bare button that never takes the keyboard): the
// highlight's whatever the pointer does, else the press's or the hover's while the line is enabled;
// none draws nothing.
[[nodiscard]] constexpr std::optional<ColorToken> choiceRowGround(bool isHighlighted,
                                                                  const ControlState& state) noexcept {
    if (isHighlighted) return ColorToken::surfaceSelected;
    if (!state.isEnabled) return std::nullopt;
    if (state.isPressed) return ColorToken::surfaceSelected;
    if (state.isHovered) return ColorToken::fillQuiet;
    return std::nullopt;
}

// What a ground draws, in points.
struct RowGroundLook {
    std::optional<ColorToken> fill;
    std::optional<ColorToken> hairline;  // an inner border one device pixel wide
    double hairlineWidth = 0;
    double shadowOpacity = 0;  // black, blur radius 3, one point down
    static constexpr double shadowRadius = 3;
    static constexpr double shadowOffsetY = 1;

    [[nodiscard]] static RowGroundLook of(RowGround ground, bool isDark, int scaleFactor) noexcept;

    bool operator==(const RowGroundLook&) const = default;
};

}  // namespace velmo
