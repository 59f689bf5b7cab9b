#include "ui/design/key_hint_style.hpp"

#include <algorithm>

#include "ui/design/emphasis.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {

KeyHintLook KeyHintLook::of(KeyHintStyle style) noexcept {
    switch (style) {
        case KeyHintStyle::chip: return {ColorToken::textSecondary, Spacing::s1, ColorToken::fillQuiet, 1};
        case KeyHintStyle::plain: return {ColorToken::textTertiary, 0, std::nullopt, 0};
        case KeyHintStyle::quiet: return {ColorToken::textHint, 0, std::nullopt, 0};
        case KeyHintStyle::onAccent:
            return {ColorToken::onAccent, Spacing::s1, ColorToken::onAccent, Emphasis::keyHintOnAccent};
    }
    return {ColorToken::textSecondary, Spacing::s1, ColorToken::fillQuiet, 1};
}

Size KeyHintLook::capSize(Size textSize, KeyHintStyle style) noexcept {
    const double padding = of(style).horizontalPadding;
    return Size{std::max(Layout::keyHintSize, textSize.width + 2 * padding), std::max(Layout::keyHintSize, textSize.height)};
}

}  // namespace velmo
