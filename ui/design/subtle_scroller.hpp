#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/design/geometry.hpp"

namespace velmo {

// The quiet scroller's knob: 6 points wide without a track, 2 points in from the trailing edge
// and from the ends of its slot, never shorter than 6.
struct ScrollerKnob {
    static constexpr double width = 6;
    static constexpr double inset = 2;
    static constexpr double minimumHeight = 6;
    static constexpr double cornerRadius = 3;
    static constexpr double restAlpha = 0.08;
    static constexpr double activeAlpha = 0.16;

    // The knob drawn for the knob part `part` of a scroller whose trailing edge is at
    // `trailingX`; none when the part has no height.
    [[nodiscard]] static std::optional<Rect> frame(Rect part, double trailingX) noexcept;
    // The style sheet that draws GTK's overlay scrollbar of a scrolled window carrying
    // `styleClass` this way; the colours are the token sheet's named colours.
    [[nodiscard]] static std::string styleSheet(std::string_view styleClass);
    [[nodiscard]] static double alpha(bool hovered, bool pressed) noexcept {
        return hovered || pressed ? activeAlpha : restAlpha;
    }
};

}  // namespace velmo
