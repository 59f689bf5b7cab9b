#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/shape_path.hpp"
#include "ui/design/spacing.hpp"

namespace velmo {

// The line drawings made in code, stroked in the foreground colour. Raw texts are the case names.
enum class Glyph { replyAll, more, up, down, forward, close, open, copy, sidebar, plus, microphone };

template <>
struct RawNames<Glyph> {
    static constexpr std::pair<Glyph, std::string_view> table[] = {
        {Glyph::replyAll, "replyAll"}, {Glyph::more, "more"},       {Glyph::up, "up"},
        {Glyph::down, "down"},         {Glyph::forward, "forward"}, {Glyph::close, "close"},
        {Glyph::open, "open"},         {Glyph::copy, "copy"},       {Glyph::sidebar, "sidebar"},
        {Glyph::plus, "plus"},         {Glyph::microphone, "microphone"},
    };
};

// The stroke of a glyph drawn in a box of side `size`: 2 units of its 24-unit box (1.5 points at
// 18), with round caps and joins.
[[nodiscard]] StrokeStyle glyphStrokeStyle(double size);

// A glyph's outline for stroking. Glyphs are drawn in a 24 × 24 box scaled by the shorter side of
// the rectangle and kept at its top left, so a wide box leaves its right part empty.
struct GlyphShape {
    Glyph glyph = Glyph::plus;

    [[nodiscard]] ShapePath path(Rect rect) const;

    bool operator==(const GlyphShape&) const = default;
};

// The small downward chevron of disclosure controls, stretched with its rectangle.
struct Chevron {
    static constexpr std::string_view styleSheetName = "stroke-chevron";
    // 1.5 points, round caps and joins, no dash; made once.
    [[nodiscard]] static const StrokeStyle& strokeStyle();
    [[nodiscard]] ShapePath path(Rect rect) const;

    bool operator==(const Chevron&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::Glyph> : velmo::RawValueHash<velmo::Glyph> {};
