#pragma once
#include <optional>

#include "ui/design/animation.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/press_size.hpp"

namespace velmo {

// The interaction state of one control, from which every look is drawn. Disabled always wins over
// the rest, and pressed over hovered. Made anew whenever the control's inputs change, never stored.
struct ControlState {
    enum class Phase { disabled, rest, hovered, pressed };
    // Ordered by raw value: none < quiet < strong.
    enum class Fill { none = 0, quiet = 1, strong = 2 };

    bool isHovered = false;
    bool isPressed = false;
    bool isEnabled = true;

    [[nodiscard]] static std::optional<Fill> fillFromRaw(int raw) noexcept;
    // The colour a fill draws with; none draws nothing (fully transparent).
    [[nodiscard]] static std::optional<ColorToken> fillColor(Fill fill) noexcept;

    [[nodiscard]] Phase phase() const noexcept;
    [[nodiscard]] Fill fill() const noexcept;
    // Strong when on, whatever the state (disabled included).
    [[nodiscard]] Fill fill(bool isOn) const noexcept;
    // For controls filled even at rest.
    [[nodiscard]] Fill restingFill() const noexcept;
    [[nodiscard]] bool isHighlighted() const noexcept;
    // The on-accent overlay of strong grounds.
    [[nodiscard]] double overlayOpacity() const noexcept;

    // How a look follows the pointer: at once when it enters, fading out when it leaves. Reduced
    // motion leaves this fade as it is.
    [[nodiscard]] static std::optional<Animation> hoverAnimation(bool hovered) noexcept;

    bool operator==(const ControlState&) const = default;
};

// How far a control shrinks while held, and how the scale moves there.
struct PressScale {
    ControlState state;
    std::optional<PressSize> press;
    double width = 0;  // points, 0 when unknown: it only bounds the shrink
    bool reduceMotion = false;

    // 1 without a press size; otherwise the press size's scale for a pressed and enabled control.
    [[nodiscard]] double scale() const noexcept;
    // The press springs: quick down, a little slower up. None without a press size.
    [[nodiscard]] std::optional<Animation> animation() const noexcept;

    bool operator==(const PressScale&) const = default;
};

}  // namespace velmo
