/*
 * Derives a control's phase, fills, highlight and overlay from three flags. Where they compete,
 * enabled is tested first, then pressed, then hovered, so the first match decides and a control
 * held under the pointer reads as pressed. PressScale hands the same flags to an optional press
 * size for the scale and to Motion for its animation.
 */
#include "ui/design/control_state.hpp"

#include "ui/design/emphasis.hpp"
#include "ui/design/motion.hpp"

namespace velmo {

std::optional<ControlState::Fill> ControlState::fillFromRaw(int raw) noexcept {
    // Keeps the cast within the three enumerators: 2 becomes strong, while 3 and -1 give nullopt.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<Fill>(raw);
}

std::optional<ColorToken> ControlState::fillColor(Fill fill) noexcept {
    switch (fill) {
        case Fill::none: return std::nullopt;
        case Fill::quiet: return ColorToken::fillQuiet;
        case Fill::strong: return ColorToken::surfaceSelected;
    }
    return std::nullopt;
}

ControlState::Phase ControlState::phase() const noexcept {
    if (!isEnabled) return Phase::disabled;
    if (isPressed) return Phase::pressed;
    if (isHovered) return Phase::hovered;
    return Phase::rest;
}

ControlState::Fill ControlState::fill() const noexcept {
    if (!isEnabled) return Fill::none;
    if (isPressed) return Fill::strong;
    if (isHovered) return Fill::quiet;
    return Fill::none;
}

// The on branch skips the enabled test inside fill(), so only an off control falls back to its
// state.
ControlState::Fill ControlState::fill(bool isOn) const noexcept { return isOn ? Fill::strong : fill(); }

ControlState::Fill ControlState::restingFill() const noexcept {
    if (!isEnabled) return Fill::none;
    // One step above fill(): quiet at rest, strong already on hover.
    if (isHovered || isPressed) return Fill::strong;
    return Fill::quiet;
}

bool ControlState::isHighlighted() const noexcept { return isEnabled && (isHovered || isPressed); }

double ControlState::overlayOpacity() const noexcept {
    if (!isEnabled) return 0;
    if (isPressed) return Emphasis::accentPressed;
    if (isHovered) return Emphasis::accentHover;
    return 0;
}

std::optional<Animation> ControlState::hoverAnimation(bool hovered) noexcept {
    if (hovered) return std::nullopt;
    return Motion::hoverOut();
}

double PressScale::scale() const noexcept {
    if (!press) return 1;
    return press->scale(state.isPressed && state.isEnabled, reduceMotion, width);
}

std::optional<Animation> PressScale::animation() const noexcept {
    if (!press) return std::nullopt;
    return Motion::press(state.isPressed);
}

}  // namespace velmo
