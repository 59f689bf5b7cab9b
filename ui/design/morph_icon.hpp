#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"
#include "ui/design/animation.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/motion.hpp"
#include "ui/design/shape_path.hpp"

namespace velmo {

// The line glyphs that morph into each other. Raw texts are the case names, case-sensitive.
enum class MorphGlyph { copy, done, plus, close, chevronDown, chevronRight, expand, collapse };

template <>
struct RawNames<MorphGlyph> {
    static constexpr std::pair<MorphGlyph, std::string_view> table[] = {
        {MorphGlyph::copy, "copy"},
        {MorphGlyph::done, "done"},
        {MorphGlyph::plus, "plus"},
        {MorphGlyph::close, "close"},
        {MorphGlyph::chevronDown, "chevronDown"},
        {MorphGlyph::chevronRight, "chevronRight"},
        {MorphGlyph::expand, "expand"},
        {MorphGlyph::collapse, "collapse"},
    };
};

// Glyphs that share one drawing and differ by a turn or a small change. Descriptive only: every
// glyph morphs into every other.
enum class MorphGlyphFamily { copy, plus, chevron, arrow };

// A straight stroke in the 24-unit glyph box (y down, centre (12, 12)).
struct MorphSegment {
    Point from{};
    Point to{};

    [[nodiscard]] double length() const noexcept { return std::hypot(to.x - from.x, to.y - from.y); }
    // A stroke shrunk to the centre: what an unused slot holds.
    static constexpr MorphSegment collapsed() noexcept { return {{12, 12}, {12, 12}}; }

    bool operator==(const MorphSegment&) const = default;
};

// Any morph glyph as one fixed vector, so that two glyphs interpolate element by element:
// values 0-11 are three segments (from.x, from.y, to.x, to.y), values 12-15 the sheet (min x,
// min y, width, height); `rotation` is in degrees, clockwise in the y-down box.
struct MorphGeometry {
    static constexpr std::size_t maxSegments = 3;

    std::array<double, 16> values{};
    double rotation = 0;

    // Every value and the rotation 0.
    MorphGeometry() = default;
    // The segments fill the slots in order (at most `maxSegments`; more is a programming error),
    // unused slots are collapsed; an absent sheet is the empty rectangle at the centre.
    MorphGeometry(std::span<const MorphSegment> segments, std::optional<Rect> sheet, double rotation);

    [[nodiscard]] static MorphGeometry zero() noexcept { return {}; }

    [[nodiscard]] std::array<MorphSegment, maxSegments> segments() const noexcept;
    [[nodiscard]] Rect sheet() const noexcept;

    // The arithmetic of an animatable vector: all 16 values and the rotation alike.
    [[nodiscard]] MorphGeometry operator+(const MorphGeometry& other) const noexcept;
    [[nodiscard]] MorphGeometry operator-(const MorphGeometry& other) const noexcept;
    [[nodiscard]] MorphGeometry scale(double factor) const noexcept;
    [[nodiscard]] double magnitudeSquared() const noexcept;
    // self + (other − self) × fraction.
    [[nodiscard]] MorphGeometry interpolated(const MorphGeometry& other, double fraction) const noexcept;

    bool operator==(const MorphGeometry&) const = default;
};

[[nodiscard]] MorphGlyphFamily family(MorphGlyph glyph) noexcept;
// The glyph's strokes in slot order, its sheet and its turn, as the glyph table draws them.
[[nodiscard]] std::span<const MorphSegment> segments(MorphGlyph glyph) noexcept;
[[nodiscard]] std::optional<Rect> sheet(MorphGlyph glyph) noexcept;
[[nodiscard]] double rotation(MorphGlyph glyph) noexcept;
[[nodiscard]] MorphGeometry geometry(MorphGlyph glyph);

// The filled outline of a geometry: each stroke and the sheet's rounded outline turned into its
// own outline and united under the non-zero rule, so overlaps are drawn once.
struct MorphIconShape {
    static constexpr double maxSheetCornerRadius = 1;

    MorphGeometry geometry;
    double lineWidth = 2;  // box units; it does not animate

    // The glyph turned about its box's centre, scaled to the shorter side of `rect` and centred
    // in it. A stroke or sheet side of 0.001 units or less draws nothing; a stroke never gets
    // wider than it is long.
    [[nodiscard]] ShapePath path(Rect rect) const;

    bool operator==(const MorphIconShape&) const = default;
};

// A line icon that morphs from glyph to glyph. Its views read the reduce-motion setting of the
// desktop and ask `Motion::isReduced`.
struct MorphIcon {
    MorphGlyph glyph = MorphGlyph::copy;
    double size = 16;                     // points, the side of its square
    std::optional<double> lineWidth{};    // points; none is the glyph stroke of the size
    bool morphs = true;

    // The stroke in points, and the same in the 24-unit box the shape draws in.
    [[nodiscard]] double lineWidthPoints() const noexcept;
    [[nodiscard]] MorphIconShape shape() const;

    // How a change of glyph moves: none when the icon does not morph (whatever animation the
    // caller's change carries); otherwise the morph spring, or the 0.15 s ease-out when reduced.
    [[nodiscard]] std::optional<Animation> changeAnimation(bool reduced) const noexcept;
    // Whether a change swaps the glyph with a cross-fade instead of moving its strokes.
    [[nodiscard]] static bool crossFades(bool reduced) noexcept { return Motion::isReduced(reduced); }

    bool operator==(const MorphIcon&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::MorphGlyph> : velmo::RawValueHash<velmo::MorphGlyph> {};
