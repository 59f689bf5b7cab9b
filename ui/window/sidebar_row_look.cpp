/*
 * Turns selection, press and hover into a fill, colour tokens and a text style by plain functions
 * that keep no state, the raised flag of a row's look being an input of the colour choices.
 */
#include "ui/window/sidebar_row_look.hpp"

namespace velmo {

SidebarRowLook SidebarRowLook::of(bool isSelected, bool isPressed, bool isHovered) noexcept {
    using Fill = ControlState::Fill;
    // Hover counts only when the row is neither selected nor pressed: hover alone gives quiet,
    // hover on a selected row stays strong.
    const Fill fill = isSelected || isPressed ? Fill::strong : isHovered ? Fill::quiet : Fill::none;
    return {fill, isHovered || isPressed};
}

ColorToken sidebarMarkColor(bool isSelected, bool isRaised) noexcept {
    if (isSelected) return ColorToken::textPrimary;
    return isRaised ? ColorToken::textSecondary : ColorToken::textTertiary;
}

ColorToken sidebarIconColor(SpaceTint tint, bool isSelected, bool isRaised) noexcept {
    // SpaceTint::none has no token and falls through to the mark colour.
    if (const auto tinted = token(tint)) return *tinted;
    return sidebarMarkColor(isSelected, isRaised);
}

const TextStyle& sidebarNameStyle(bool isSelected) noexcept {
    return isSelected ? TextStyle::rowSender : TextStyle::rowSubject;
}

SidebarIconButtonMark SidebarIconButtonMark::of(bool isSelected, const ControlState& state) noexcept {
    const bool active = state.isEnabled && (state.isHovered || state.isPressed);
    // Hover on an enabled, unselected button brightens it without filling it: {false, true}.
    return {isSelected || state.isPressed, isSelected || active};
}

}  // namespace velmo
