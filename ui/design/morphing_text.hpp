#pragma once
#include <optional>
#include <string>

#include "ui/design/animation.hpp"
#include "ui/design/motion.hpp"

namespace velmo {

// A text shown verbatim whose every change is one transition of the whole text.
struct MorphingText {
    std::string text;

    // How the old text turns into the new: interpolated, or a cross-fade when motion is reduced.
    [[nodiscard]] static ContentTransition contentTransition(bool reduced) noexcept {
        return Motion::contentTransition(reduced);
    }
    // The row spring (never slowed down), or the 0.15 s ease-out when reduced; none when the
    // text has not changed.
    [[nodiscard]] std::optional<Animation> changeAnimation(const std::string& newText, bool reduced) const noexcept {
        if (newText == text) return std::nullopt;
        return Motion::row.animation(reduced);
    }

    bool operator==(const MorphingText&) const = default;
};

}  // namespace velmo
