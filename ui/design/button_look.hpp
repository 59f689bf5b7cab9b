#pragma once
#include <optional>
#include <variant>

#include "ui/design/color_token.hpp"
#include "ui/design/control_state.hpp"
#include "ui/design/focus_ring.hpp"
#include "ui/design/symbol.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// The four roles of the command buttons: two strong (accent, danger) and two quiet.
enum class ControlButtonRole { primary, quiet, outline, danger };

// The kit's button looks, each with what its owner decides; a button picks one.
struct RoleButtonLabelStyle {
    ControlButtonRole role = ControlButtonRole::primary;
    // False where a focus stop around the button draws the ring.
    bool drawsFocusRing = true;
    bool operator==(const RoleButtonLabelStyle&) const = default;
};
struct PrimaryButtonStyle {
    bool operator==(const PrimaryButtonStyle&) const = default;
};
struct QuietButtonStyle {
    bool operator==(const QuietButtonStyle&) const = default;
};
struct ChipButtonStyle {
    bool isOn = false;
    bool operator==(const ChipButtonStyle&) const = default;
};
struct ContentButtonStyle {
    bool isAvailable = true;
    bool operator==(const ContentButtonStyle&) const = default;
};
struct IconButtonStyle {
    Symbol symbol;
    double size = 0;  // the symbol's
    double side = 0;  // the square button's
    bool isActive = false;
    bool isAvailable = true;
    bool operator==(const IconButtonStyle&) const = default;
};
struct BarButtonStyle {
    bool operator==(const BarButtonStyle&) const = default;
};
struct RowButtonStyle {
    bool isSelected = false;
    // True: a ring inside the row at all times; false: never a ring; none: the ring around the
    // row while it has keyboard focus.
    std::optional<bool> showsFocusRing;
    double radius = 0;
    bool hugsLabel = false;
    bool operator==(const RowButtonStyle&) const = default;
};
// Only the kit's hover, press and focus behaviour: the label draws itself from the state.
struct BareButtonStyle {
    std::optional<double> radius;  // of the ring; none: never a ring
    std::optional<PressSize> press;
    double width = 0;  // bounds the press scale
    bool operator==(const BareButtonStyle&) const = default;
};

// The small quiet text buttons (the composer's Cc and Bcc, a line's Change or Remove): 12-point text
// that turns primary under the pointer, on a rounded ground that is also its hit area.
struct QuietTextButtonStyle {
    bool operator==(const QuietTextButtonStyle&) const = default;
};

using ButtonStyle = std::variant<PrimaryButtonStyle, QuietButtonStyle, RoleButtonLabelStyle, ChipButtonStyle,
                                 ContentButtonStyle, IconButtonStyle, BarButtonStyle, RowButtonStyle, BareButtonStyle,
                                 QuietTextButtonStyle>;

// Everything a button draws in one state. Colours that are none are the label's own (or nothing,
// for a ground).
struct ButtonLook {
    // The state of the surface the label sits in: a content or icon button that is unavailable
    // never counts as pressed.
    ControlState surface;
    std::optional<PressSize> press;  // none: never scales
    double pressWidth = 0;
    // The ring the surface draws around the control while it has keyboard focus.
    std::optional<double> focusRadius;
    // A ring inside the control's bounds shown whatever the focus (a row whose owner asks).
    std::optional<double> insideRingRadius;

    std::optional<ColorToken> ground;
    // An on-accent wash over a strong ground: lighter under the pointer, more while pressed.
    double overlayOpacity = 0;
    bool hairline = false;  // a one-pixel `separator` border inside the shape
    double cornerRadius = 0;

    std::optional<ColorToken> foreground;
    double foregroundOpacity = 1;
    std::optional<FontSpec> font;  // none: the label's own
    double opacity = 1;            // the whole label's
    bool symbolFilled = false;     // icon buttons

    // Size: a fixed height and width (0: the label's), a minimum height, padding on the leading
    // and trailing sides, and whether the control takes all the width it is given.
    double height = 0;
    double width = 0;
    double minHeight = 0;
    double paddingLeading = 0;
    double paddingTrailing = 0;
    bool fillsWidth = false;

    // The scale the control shrinks to now (reduced motion keeps 1).
    [[nodiscard]] double scale(bool reduceMotion) const noexcept;
    // The rings shown now: the surface's (around, while `keyboardFocused`) or the row's inside one.
    [[nodiscard]] FocusRing outerRing(bool keyboardFocused) const noexcept;
    [[nodiscard]] FocusRing innerRing() const noexcept;

    bool operator==(const ButtonLook&) const = default;
};

// The look of `style` for a button whose own flags are `button` (pressed as the button reports it,
// hover and enabled from its surroundings).
[[nodiscard]] ButtonLook buttonLook(const ButtonStyle& style, const ControlState& button);

// The small remove button's close glyph: primary while an enabled button is under the pointer or
// held, secondary otherwise. The button itself is bare: radius 4, the small press.
struct RemoveButtonLook {
    static constexpr double glyphSize = 10;
    static constexpr double frameSide = 16;
    // The hit area reaches this far past the glyph's frame on every side.
    static constexpr double hitInset = 4;
    static constexpr double hitSide = frameSide + 2 * hitInset;

    [[nodiscard]] static ButtonStyle style();
    [[nodiscard]] static ColorToken glyphColor(const ControlState& button) noexcept;
};

}  // namespace velmo
