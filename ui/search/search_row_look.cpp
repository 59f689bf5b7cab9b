/*
 * Picks a search row's background and text colour from its control state and the keyboard
 * highlight, without keeping any state.
 */
#include "ui/search/search_row_look.hpp"

namespace velmo {

std::optional<ColorToken> SearchRowLook::ground(const ControlState& state, bool highlighted) noexcept {
    // Tested before the phase, so a highlighted row keeps the selected surface even when disabled;
    // the text colour follows the same rule.
    if (highlighted) return ColorToken::surfaceSelected;
    switch (state.phase()) {
        case ControlState::Phase::pressed: return ColorToken::surfaceSelected;
        case ControlState::Phase::hovered: return ColorToken::fillQuiet;
        case ControlState::Phase::disabled:
        case ControlState::Phase::rest: break;
    }
    return std::nullopt;
}

ColorToken SearchRowLook::text(const ControlState& state, bool highlighted) noexcept {
    const auto phase = state.phase();
    if (highlighted || phase == ControlState::Phase::pressed || phase == ControlState::Phase::hovered) {
        return ColorToken::textPrimary;
    }
    return ColorToken::textSecondary;
}

}  // namespace velmo
