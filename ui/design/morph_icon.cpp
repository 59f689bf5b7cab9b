#include "ui/design/morph_icon.hpp"

#include <algorithm>
#include <cassert>
#include <numbers>

#include "ui/design/glyph.hpp"

namespace velmo {
namespace {

constexpr double kBox = 24;
constexpr double kCentre = 12;
constexpr double kVanishing = 0.001;

struct GlyphDrawing {
    std::array<MorphSegment, 3> segments;
    std::size_t segmentCount;
    std::optional<Rect> sheet;
    double rotation;
};

constexpr MorphSegment kCopyCorner[] = {{{3, 3}, {3, 15}}, {{3, 3}, {15, 3}}};
constexpr MorphSegment kCheck[] = {{{10, 19}, {5, 12.75}}, {{10, 19}, {19, 5}}};
constexpr MorphSegment kCross[] = {{{12, 5}, {12, 19}}, {{5, 12}, {19, 12}}};
constexpr MorphSegment kChevron[] = {{{4.8, 8.4}, {12, 15.6}}, {{12, 15.6}, {19.2, 8.4}}};
constexpr MorphSegment kArrow[] = {{{6.5, 17.5}, {17.5, 6.5}}, {{9, 6.5}, {17.5, 6.5}}, {{17.5, 6.5}, {17.5, 15}}};

std::span<const MorphSegment> glyphSegments(MorphGlyph glyph) noexcept {
    switch (glyph) {
        case MorphGlyph::copy: return kCopyCorner;
        case MorphGlyph::done: return kCheck;
        case MorphGlyph::plus:
        case MorphGlyph::close: return kCross;
        case MorphGlyph::chevronDown:
        case MorphGlyph::chevronRight: return kChevron;
        case MorphGlyph::expand:
        case MorphGlyph::collapse: return kArrow;
    }
    return {};
}

template <class F>
MorphGeometry combine(const MorphGeometry& a, const MorphGeometry& b, F f) noexcept {
    MorphGeometry result;
    for (std::size_t i = 0; i < a.values.size(); ++i) result.values[i] = f(a.values[i], b.values[i]);
    result.rotation = f(a.rotation, b.rotation);
    return result;
}

// The outline of a straight stroke with round caps: two half circles joined by the stroke's
// sides, always clockwise on screen, so that overlapping strokes add up under the non-zero rule.
void addCapsule(ShapePath& path, Point from, Point to, double width) {
    const double angle = std::atan2(to.y - from.y, to.x - from.x);
    const double radius = width / 2;
    constexpr double half = std::numbers::pi / 2;
    path.moveTo({from.x + radius * std::cos(angle - half), from.y + radius * std::sin(angle - half)});
    path.addArc(to, radius, angle - half, angle + half);
    path.addArc(from, radius, angle + half, angle + 3 * half);
    path.close();
}

// The outline of a rounded rectangle stroked `width` wide with round joins: the rectangle grown
// by half the width around the one shrunk by it, which runs the other way and so stays a hole.
void addStrokedRoundedRect(ShapePath& path, Rect rect, double cornerRadius, double width) {
    const double half = width / 2;
    path.addRoundedRect({{rect.origin.x - half, rect.origin.y - half}, {rect.size.width + width, rect.size.height + width}},
                        cornerRadius + half);
    const Rect inner{{rect.origin.x + half, rect.origin.y + half}, {rect.size.width - width, rect.size.height - width}};
    if (inner.size.width > 0 && inner.size.height > 0) {
        path.addRoundedRect(inner, std::max(cornerRadius - half, 0.0), ShapePath::Direction::counterClockwise);
    }
}

}  // namespace

MorphGeometry::MorphGeometry(std::span<const MorphSegment> segments, std::optional<Rect> sheet, double rotation)
    : rotation(rotation) {
    assert(segments.size() <= maxSegments && "a morph geometry holds at most three segments");
    for (std::size_t slot = 0; slot < maxSegments; ++slot) {
        const MorphSegment segment = slot < segments.size() ? segments[slot] : MorphSegment::collapsed();
        values[slot * 4 + 0] = segment.from.x;
        values[slot * 4 + 1] = segment.from.y;
        values[slot * 4 + 2] = segment.to.x;
        values[slot * 4 + 3] = segment.to.y;
    }
    Rect rect{{kCentre, kCentre}, {0, 0}};
    if (sheet) {
        // Standardised: a negative width or height counts from the other side.
        rect.origin.x = std::min(sheet->origin.x, sheet->origin.x + sheet->size.width);
        rect.origin.y = std::min(sheet->origin.y, sheet->origin.y + sheet->size.height);
        rect.size = {std::abs(sheet->size.width), std::abs(sheet->size.height)};
    }
    values[12] = rect.origin.x;
    values[13] = rect.origin.y;
    values[14] = rect.size.width;
    values[15] = rect.size.height;
}

std::array<MorphSegment, MorphGeometry::maxSegments> MorphGeometry::segments() const noexcept {
    std::array<MorphSegment, maxSegments> result;
    for (std::size_t slot = 0; slot < maxSegments; ++slot) {
        result[slot] = {{values[slot * 4], values[slot * 4 + 1]}, {values[slot * 4 + 2], values[slot * 4 + 3]}};
    }
    return result;
}

Rect MorphGeometry::sheet() const noexcept { return {{values[12], values[13]}, {values[14], values[15]}}; }

MorphGeometry MorphGeometry::operator+(const MorphGeometry& other) const noexcept {
    return combine(*this, other, [](double a, double b) { return a + b; });
}

MorphGeometry MorphGeometry::operator-(const MorphGeometry& other) const noexcept {
    return combine(*this, other, [](double a, double b) { return a - b; });
}

MorphGeometry MorphGeometry::scale(double factor) const noexcept {
    return combine(*this, *this, [factor](double a, double) { return a * factor; });
}

double MorphGeometry::magnitudeSquared() const noexcept {
    double sum = rotation * rotation;
    for (const double value : values) sum += value * value;
    return sum;
}

MorphGeometry MorphGeometry::interpolated(const MorphGeometry& other, double fraction) const noexcept {
    return combine(*this, other, [fraction](double a, double b) { return a + (b - a) * fraction; });
}

MorphGlyphFamily family(MorphGlyph glyph) noexcept {
    switch (glyph) {
        case MorphGlyph::copy:
        case MorphGlyph::done: return MorphGlyphFamily::copy;
        case MorphGlyph::plus:
        case MorphGlyph::close: return MorphGlyphFamily::plus;
        case MorphGlyph::chevronDown:
        case MorphGlyph::chevronRight: return MorphGlyphFamily::chevron;
        case MorphGlyph::expand:
        case MorphGlyph::collapse: return MorphGlyphFamily::arrow;
    }
    return MorphGlyphFamily::copy;
}

std::span<const MorphSegment> segments(MorphGlyph glyph) noexcept { return glyphSegments(glyph); }

std::optional<Rect> sheet(MorphGlyph glyph) noexcept {
    if (glyph == MorphGlyph::copy) return Rect{{9, 9}, {12, 12}};
    return std::nullopt;
}

double rotation(MorphGlyph glyph) noexcept {
    switch (glyph) {
        case MorphGlyph::close: return 45;
        case MorphGlyph::chevronRight: return -90;
        case MorphGlyph::collapse: return 180;
        default: return 0;
    }
}

MorphGeometry geometry(MorphGlyph glyph) { return MorphGeometry(segments(glyph), sheet(glyph), rotation(glyph)); }

ShapePath MorphIconShape::path(Rect rect) const {
    const double side = std::min(rect.size.width, rect.size.height);
    const double scale = side / kBox;
    const AffineTransform transform =
        AffineTransform::translation(-kCentre, -kCentre)
            .then(AffineTransform::rotation(geometry.rotation * std::numbers::pi / 180))
            .then(AffineTransform::translation(kCentre, kCentre))
            .then(AffineTransform::scale(scale, scale))
            .then(AffineTransform::translation(rect.origin.x + rect.size.width / 2 - side / 2,
                                               rect.origin.y + rect.size.height / 2 - side / 2));
    // Built in box units and mapped once: the map only turns, scales evenly and moves, so a
    // stroke outline of width w maps onto the outline of width w × scale.
    ShapePath path;
    path.reserve(40);
    for (const MorphSegment& segment : geometry.segments()) {
        const double length = segment.length();
        if (length <= kVanishing) continue;
        const double width = std::min(lineWidth, length);
        if (width <= 0) continue;
        addCapsule(path, segment.from, segment.to, width);
    }
    const Rect sheet = geometry.sheet();
    const double shorter = std::min(sheet.size.width, sheet.size.height);
    if (shorter > kVanishing) {
        const double width = std::min(lineWidth, shorter);
        if (width > 0) addStrokedRoundedRect(path, sheet, std::min(shorter * 0.5, maxSheetCornerRadius), width);
    }
    path.transform(transform);
    return path;
}

double MorphIcon::lineWidthPoints() const noexcept {
    return lineWidth ? *lineWidth : glyphStrokeStyle(size).lineWidth;
}

MorphIconShape MorphIcon::shape() const {
    return MorphIconShape{geometry(glyph), size > 0 ? lineWidthPoints() * kBox / size : 0};
}

std::optional<Animation> MorphIcon::changeAnimation(bool reduced) const noexcept {
    if (!morphs) return std::nullopt;
    return Motion::morphAnimation(reduced);
}

}  // namespace velmo
