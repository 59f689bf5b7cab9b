#pragma once
#include <optional>
#include <string_view>

#include "ui/design/color_token.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {

// How a key cap is drawn: `chip` on ordinary grounds, `onAccent` on accent-coloured controls;
// `plain` and `quiet` draw only the text, in two strengths, so they align with neighbouring text.
enum class KeyHintStyle { chip, plain, quiet, onAccent };

struct KeyHintLook {
    ColorToken text;
    double horizontalPadding;  // on each side
    std::optional<ColorToken> ground;  // none: no ground at all
    double groundOpacity;

    [[nodiscard]] static KeyHintLook of(KeyHintStyle style) noexcept;

    // The key shared by the views that act on the Space bar: a lower-case word, not a symbol.
    static constexpr std::string_view space = "space";
    static constexpr double cornerRadius = Radius::chip;

    // At least 18 × 18 with the text centred: one character sits in a square cap, a longer text
    // widens it by its padding on each side.
    [[nodiscard]] static Size capSize(Size textSize, KeyHintStyle style) noexcept;

    bool operator==(const KeyHintLook&) const = default;
};

}  // namespace velmo
