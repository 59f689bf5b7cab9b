#pragma once
#include <optional>
#include <string>

#include "ui/design/hint_label.hpp"

namespace velmo {

// The label an inline hint shows: drawn as a `HintLabel` with no detail.
struct InlineHintLabel {
    std::string title;
    std::optional<std::string> key;
    std::optional<std::string> note;

    [[nodiscard]] HintLabel hintLabel() const { return {title, std::nullopt, key, note}; }

    bool operator==(const InlineHintLabel&) const = default;
};

// Where an inline hint sits relative to its source: corner to corner, then moved out by
// `offset`, which leaves 4 points between the 28-point label and the source.
enum class InlineHintEdge { belowLeading, belowTrailing, aboveLeading, aboveTrailing };

struct InlineHintPlacement {
    static constexpr double offset = 32;

    [[nodiscard]] static constexpr bool isAbove(InlineHintEdge edge) noexcept {
        return edge == InlineHintEdge::aboveLeading || edge == InlineHintEdge::aboveTrailing;
    }
    [[nodiscard]] static constexpr bool isTrailing(InlineHintEdge edge) noexcept {
        return edge == InlineHintEdge::belowTrailing || edge == InlineHintEdge::aboveTrailing;
    }
    // The label's top-leading corner in the source's coordinates. It is not kept inside the
    // window: a hint at the bottom of a scrolled list may lie outside the visible area.
    [[nodiscard]] static constexpr Point origin(InlineHintEdge edge, Size source, Size label) noexcept {
        const double x = isTrailing(edge) ? source.width - label.width : 0;
        const double y = isAbove(edge) ? -offset : source.height - label.height + offset;
        return {x, y};
    }
    // Forced hints show whatever the state; otherwise an enabled source shows while hovered or
    // focused.
    [[nodiscard]] static constexpr bool isShown(bool isForced, bool isEnabled, bool isHovered, bool isFocused) noexcept {
        return isForced || (isEnabled && (isHovered || isFocused));
    }
};

}  // namespace velmo
