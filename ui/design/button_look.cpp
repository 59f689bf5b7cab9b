/*
 * Turns a button style and the button's hover, press and enabled flags into a plain `ButtonLook`
 * value. `buttonLook` visits the style variant with `LookOf`, whose overloads each fill a fresh
 * look; the command buttons share `roleLook`. Scale and rings are not stored: the look's methods
 * work them out from its fields when asked, because they also depend on reduced motion and
 * keyboard focus.
 */
#include "ui/design/button_look.hpp"

#include "ui/design/emphasis.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {
namespace {

// Half the height makes the ends of a bar button full semicircles: 28 / 2 = 14.
constexpr double kBarRadius = Layout::controlHeight / 2;
constexpr double kQuietTextHeight = 24;

FontSpec systemFont(double size, FontWeight weight) {
    return FontSpec{std::string(fontFamily(Typeface::sans)), weight, size, false};
}

// A fill without a colour, such as a quiet button's at rest, comes back as none, so no ground is
// drawn.
std::optional<ColorToken> fillGround(ControlState::Fill fill) { return ControlState::fillColor(fill); }

// Strong roles keep one ground and show the state through the overlay; quiet roles change the
// ground itself.
ButtonLook roleLook(ControlButtonRole role, bool drawsFocusRing, const ControlState& state) {
    ButtonLook look;
    look.surface = state;
    look.press = PressSize::regular;
    if (drawsFocusRing) look.focusRadius = Radius::control;
    look.cornerRadius = Radius::control;
    look.font = TextStyle::rowSender.font();
    look.height = Layout::controlHeight;
    look.paddingLeading = look.paddingTrailing = Spacing::s3;
    // Fading is what tells a disabled role button from one at rest, since the switch below gives
    // both the same colours.
    look.opacity = state.isEnabled ? 1 : Emphasis::disabled;
    switch (role) {
        case ControlButtonRole::primary:
        case ControlButtonRole::danger:
            look.ground = role == ControlButtonRole::primary ? ColorToken::accent : ColorToken::danger;
            // 0 at rest, 0.06 hovered and 0.12 pressed; a disabled button gets 0 even with the
            // pointer on it.
            look.overlayOpacity = state.overlayOpacity();
            look.foreground = ColorToken::onAccent;
            break;
        case ControlButtonRole::quiet:
        case ControlButtonRole::outline:
            look.ground = fillGround(state.fill());
            look.hairline = role == ControlButtonRole::outline;
            look.foreground = state.isHighlighted() ? ColorToken::textPrimary : ColorToken::textSecondary;
            break;
    }
    return look;
}

// Needs an overload for each alternative of `ButtonStyle`, or `std::visit` does not compile. It
// holds the state by reference, so it must not outlive the call that made it.
struct LookOf {
    const ControlState& button;

    ButtonLook operator()(const PrimaryButtonStyle&) const { return roleLook(ControlButtonRole::primary, true, button); }
    ButtonLook operator()(const QuietButtonStyle&) const { return roleLook(ControlButtonRole::quiet, true, button); }
    ButtonLook operator()(const RoleButtonLabelStyle& style) const {
        return roleLook(style.role, style.drawsFocusRing, button);
    }

    ButtonLook operator()(const ChipButtonStyle& style) const {
        ButtonLook look;
        look.surface = button;
        look.press = PressSize::regular;
        look.focusRadius = Radius::control;
        look.font = systemFont(12, style.isOn ? FontWeight::medium : FontWeight::regular);
        look.foreground = style.isOn || button.isHighlighted() ? ColorToken::textPrimary : ColorToken::textSecondary;
        look.height = Layout::chipHeight;
        look.paddingLeading = look.paddingTrailing = Spacing::s2;
        // An on chip keeps the selected ground at rest and while disabled; an off chip has a
        // ground only when highlighted.
        look.ground = fillGround(button.fill(style.isOn));
        look.hairline = true;
        look.cornerRadius = Radius::control;
        look.opacity = button.isEnabled ? 1 : Emphasis::disabled;
        return look;
    }

    ButtonLook operator()(const ContentButtonStyle& style) const {
        ButtonLook look;
        // Dropping the press here means the fill below sees an unavailable button as not held:
        // {true, true, true} becomes {true, false, true}.
        look.surface = ControlState{button.isHovered, button.isPressed && style.isAvailable, button.isEnabled};
        const bool live = style.isAvailable && button.isEnabled;
        // An unavailable content button is outlined with dimmed text, never faded or shrunk.
        if (live) look.press = PressSize::regular;
        look.focusRadius = Radius::control;
        look.font = TextStyle::metadata.font();
        look.foreground = live ? ColorToken::textPrimary : ColorToken::textTertiary;
        look.height = Layout::controlHeight;
        look.paddingLeading = look.paddingTrailing = Spacing::s3;
        // `restingFill` is already quiet at rest and selected under the pointer, where `fill`
        // would give none and quiet.
        if (live) look.ground = fillGround(look.surface.restingFill());
        look.hairline = !live;
        look.cornerRadius = Radius::control;
        return look;
    }

    ButtonLook operator()(const IconButtonStyle& style) const {
        ButtonLook look;
        look.surface = ControlState{button.isHovered, button.isPressed && style.isAvailable, button.isEnabled};
        const bool live = style.isAvailable && button.isEnabled;
        if (live) look.press = PressSize::small;
        look.focusRadius = Radius::control;
        // `live` is needed for the press because `surface` keeps it for an available but disabled
        // button. An active symbol stays filled in every state.
        look.symbolFilled = style.isActive || (live && look.surface.isPressed);
        if (live) {
            look.foreground = look.surface.isHighlighted() || style.isActive ? ColorToken::textPrimary
                                                                             : ColorToken::textSecondary;
            look.ground = fillGround(look.surface.fill());
        } else {
            look.foreground = ColorToken::textTertiary;
            // Dims the symbol alone; `opacity`, which covers the whole label, stays 1.
            look.foregroundOpacity = Emphasis::unavailableIcon;
        }
        look.width = look.height = style.side;
        look.cornerRadius = Radius::control;
        return look;
    }

    ButtonLook operator()(const BarButtonStyle&) const {
        ButtonLook look;
        look.surface = button;
        look.press = PressSize::regular;
        look.focusRadius = kBarRadius;
        look.font = systemFont(13, FontWeight::regular);
        look.foreground = button.isEnabled ? ColorToken::textPrimary : ColorToken::textTertiary;
        look.height = Layout::controlHeight;
        look.paddingLeading = Spacing::s3;
        look.paddingTrailing = Spacing::s2;
        look.ground = fillGround(button.fill());
        look.cornerRadius = kBarRadius;
        return look;
    }

    // Sets no press size, font or foreground, so a row never shrinks and its label keeps its own
    // text style.
    ButtonLook operator()(const RowButtonStyle& style) const {
        ButtonLook look;
        look.surface = button;
        // `!` on an optional asks whether it is empty, not whether it holds false. An owner that
        // chose false therefore gets neither this ring nor the inside one.
        if (!style.showsFocusRing) look.focusRadius = style.radius;
        if (style.showsFocusRing == true) look.insideRingRadius = style.radius;
        look.ground = fillGround(button.fill(style.isSelected));
        look.cornerRadius = style.radius;
        // A hugging row keeps the zero defaults, so its label alone sets its size.
        if (!style.hugsLabel) {
            look.paddingLeading = look.paddingTrailing = Spacing::s2;
            look.minHeight = Layout::controlHeight;
            look.fillsWidth = true;
        }
        return look;
    }

    ButtonLook operator()(const QuietTextButtonStyle&) const {
        ButtonLook look;
        look.surface = button;
        look.press = PressSize::regular;
        look.focusRadius = Radius::control;
        look.font = systemFont(12, FontWeight::regular);
        // A disabled button keeps its colour and shows no ground, whatever the pointer does.
        look.foreground = button.isHighlighted() ? ColorToken::textPrimary : ColorToken::textSecondary;
        look.ground = fillGround(button.fill());
        look.cornerRadius = Radius::control;
        look.height = kQuietTextHeight;
        look.paddingLeading = look.paddingTrailing = Spacing::s2;
        return look;
    }

    ButtonLook operator()(const BareButtonStyle& style) const {
        ButtonLook look;
        look.surface = button;
        look.press = style.press;
        // Bare is the one style that sets this width; the others leave it at 0.
        look.pressWidth = style.width;
        look.focusRadius = style.radius;
        // Without a ring radius the corners are square.
        look.cornerRadius = style.radius.value_or(0);
        return look;
    }
};

}  // namespace

// Works from the stored `surface`, and a look without `press` stays at 1 even while held.
double ButtonLook::scale(bool reduceMotion) const noexcept {
    return PressScale{surface, press, pressWidth, reduceMotion}.scale();
}

// Takes the control's own radius; the ring comes out 2 larger, so a radius of 8 gives 10. Without
// a radius there is no ring, focused or not.
FocusRing ButtonLook::outerRing(bool keyboardFocused) const noexcept {
    return FocusRing::forSurface(focusRadius, keyboardFocused);
}

FocusRing ButtonLook::innerRing() const noexcept {
    // The 0 is never drawn, since the second value is then false and turns the ring off.
    return FocusRing{insideRingRadius.value_or(0), insideRingRadius.has_value(), true};
}

ButtonLook buttonLook(const ButtonStyle& style, const ControlState& button) {
    return std::visit(LookOf{button}, style);
}

ButtonStyle RemoveButtonLook::style() { return BareButtonStyle{Radius::chip, PressSize::small, 0}; }

// A bare look has no foreground, so the glyph's colour has to be asked for here.
ColorToken RemoveButtonLook::glyphColor(const ControlState& button) noexcept {
    return button.isHighlighted() ? ColorToken::textPrimary : ColorToken::textSecondary;
}

}  // namespace velmo
