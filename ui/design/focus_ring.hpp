#pragma once
#include <optional>

namespace velmo {

// The kit's one keyboard-focus indicator: an accent band stroked along the inner edge of a rounded
// rectangle, inside the control's bounds or hugging them from outside. It ignores the enabled
// state; whoever applies it decides when it shows. It takes no layout space.
struct FocusRing {
    double radius = 0;  // the corner radius of the control it marks
    bool isVisible = false;
    bool isInside = false;

    // Where the band is drawn, relative to the control's bounds.
    struct Outline {
        double outset = 0;  // points the outline extends past the bounds on every side
        double cornerRadius = 0;
        double lineWidth = 0;  // the band, inside the outline

        bool operator==(const Outline&) const = default;
    };
    // None when hidden. Inside: the bounds with `radius`; around: 2 points larger on each side,
    // with `radius` + 2, so the band stays concentric with the control's corners.
    [[nodiscard]] std::optional<Outline> outline() const noexcept;

    // The ring a control surface draws: around the control, only while it shows keyboard focus
    // and has a radius; none when it has no radius.
    [[nodiscard]] static FocusRing forSurface(std::optional<double> focusRadius, bool showsKeyboardFocus) noexcept;

    bool operator==(const FocusRing&) const = default;
};

}  // namespace velmo
