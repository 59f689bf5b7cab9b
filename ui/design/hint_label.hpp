#pragma once
#include <optional>
#include <string>

#include "ui/design/geometry.hpp"

namespace velmo {

// The raised label of every hover and inline hint: title, optional detail, shortcut key and note,
// each shown verbatim on one line. Hover hints use title, detail and key; inline hints title, key
// and note.
struct HintLabel {
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> key;
    std::optional<std::string> note;

    static constexpr double spacing = 8;         // between the texts and the key cap
    static constexpr double horizontalPadding = 8;
    static constexpr double height = 28;
    static constexpr double maximumWidth = 440;  // longer texts are cut, the title first
    static constexpr double radius = 8;
    static constexpr double fontSize = 12;

    bool operator==(const HintLabel&) const = default;
};

// The side of its source on which a hover hint is drawn.
enum class HorizontalEdge { leading, trailing };

struct HoverHintContent {
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> key;
    HorizontalEdge edge = HorizontalEdge::trailing;

    bool operator==(const HoverHintContent&) const = default;
};

// What hover-hint sources publish up the tree: the content and the source's bounds in the
// host's coordinates.
struct HoverHintKey {
    struct Hint {
        HoverHintContent content;
        Rect anchor;

        bool operator==(const Hint&) const = default;
    };
    using Value = std::optional<Hint>;

    // Combines the value held so far with the next child's in tree order: the first published
    // hint wins, so a later source never takes the tip from an earlier one.
    static void reduce(Value& value, const Value& next) {
        if (!value) value = next;
    }
};

struct HoverHintPlacement {
    // Distance between the source and the label, and the least margin kept to the container.
    static constexpr double gap = 16;
    static constexpr double margin = 8;

    // The label's top-leading corner in a container `containerWidth` wide, for a source at
    // `source`. The label keeps 8 points inside both sides when it can and hugs the leading side
    // when the container is narrower than it plus 16; it is centred on the source vertically and
    // never clamped there, so a source at the top can have its tip reach above the container.
    [[nodiscard]] static Point origin(const Rect& source, HorizontalEdge edge, Size label, double containerWidth) noexcept;
};

}  // namespace velmo
