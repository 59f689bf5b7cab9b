/*
 * Builds the vector outlines of the hand-drawn symbols and the strokes that go with them. A glyph
 * is first laid out in fixed 24-unit coordinates, then scaled and moved into the caller's
 * rectangle; the chevron is computed straight from its rectangle instead. Outline and stroke are
 * made by separate calls, so the caller has to give both the same box size for the line to keep
 * its proportion.
 */
#include "ui/design/glyph.hpp"

#include <algorithm>

namespace velmo {
namespace {

constexpr double kGlyphBox = 24;

// The reply-all arrow is drawn narrower than its outline's coordinates, squeezed towards its
// right edge so the second arrowhead fits beside it.
Point squeezed(double x, double y) noexcept { return {22 + (x - 22) * 0.76, y}; }

// The curve calls take the end point first and the control points after it. The switch has no
// default, so a new case needs its own branch or it yields an empty path.
ShapePath boxPath(Glyph glyph) {
    ShapePath path;
    switch (glyph) {
        case Glyph::replyAll:
            path.moveTo(squeezed(2.15, 12.37));
            path.curveTo(squeezed(2.15, 11.63), squeezed(1.93, 12.17), squeezed(1.93, 11.83));
            path.lineTo(squeezed(10.16, 4.27));
            path.curveTo(squeezed(11, 4.64), squeezed(10.48, 3.98), squeezed(11, 4.2));
            path.lineTo(squeezed(11, 8.5));
            path.curveTo(squeezed(22, 20), squeezed(19.5, 8.5), squeezed(22, 11.5));
            path.curveTo(squeezed(11, 15.5), squeezed(20.5, 17), squeezed(19.5, 15.5));
            path.lineTo(squeezed(11, 19.36));
            path.curveTo(squeezed(10.16, 19.73), squeezed(11, 19.8), squeezed(10.48, 20.02));
            path.close();
            path.addPolyline({{8.2, 5.2}, {1.6, 12}, {8.2, 18.8}});
            break;
        case Glyph::more:
            // Each x is the left edge of a 1.5-unit dot, so the centres fall at 5, 12 and 19, on
            // the middle line y = 12.
            for (const double x : {4.25, 11.25, 18.25}) path.addEllipse({{x, 11.25}, {1.5, 1.5}});
            break;
        case Glyph::up: path.addPolyline({{6, 15}, {12, 9}, {18, 15}}); break;
        case Glyph::down: path.addPolyline({{6, 9}, {12, 15}, {18, 9}}); break;
        case Glyph::forward: path.addPolyline({{9, 6}, {15, 12}, {9, 18}}); break;
        case Glyph::close:
            path.addPolyline({{7, 7}, {17, 17}});
            path.addPolyline({{17, 7}, {7, 17}});
            break;
        case Glyph::open:
            path.addPolyline({{6.5, 17.5}, {17.5, 6.5}});
            path.addPolyline({{9, 6.5}, {17.5, 6.5}, {17.5, 15}});
            break;
        case Glyph::copy:
            path.addRoundedRect({{8.5, 8.5}, {11.5, 11.5}}, 2.5);
            // The rear sheet is an open line that stops short of the front one, so no stroke
            // crosses the front sheet.
            path.moveTo({15.5, 5.75});
            path.quadTo({13.25, 4}, {15.5, 4});
            path.lineTo({6.5, 4});
            path.quadTo({4, 6.5}, {4, 4});
            path.lineTo({4, 13.25});
            path.quadTo({5.75, 15.5}, {4, 15.5});
            break;
        case Glyph::sidebar:
            path.addRoundedRect({{3, 5}, {18, 14}}, 3);
            path.addPolyline({{9, 5}, {9, 19}});
            break;
        case Glyph::plus:
            path.addPolyline({{12, 5}, {12, 19}});
            path.addPolyline({{5, 12}, {19, 12}});
            break;
        case Glyph::microphone:
            path.addRoundedRect({{9, 3}, {6, 11}}, 3);
            path.moveTo({5.5, 11});
            // The cradle's lowest point is y = 17.375, just above the stem's start at 17.5, so the
            // two strokes overlap.
            path.curveTo({18.5, 11}, {5.5, 19.5}, {18.5, 19.5});
            path.addPolyline({{12, 17.5}, {12, 21}});
            break;
    }
    return path;
}

}  // namespace

StrokeStyle glyphStrokeStyle(double size) {
    return StrokeStyle{size * 2 / kGlyphBox, LineCap::round, LineJoin::round, 10, {}, 0};
}

ShapePath GlyphShape::path(Rect rect) const {
    const double scale = std::min(rect.size.width, rect.size.height) / kGlyphBox;
    // Scaling must come before the move; the other way round, the rectangle's origin would be
    // scaled as well.
    return boxPath(glyph).transformed(
        AffineTransform::scale(scale, scale).then(AffineTransform::translation(rect.origin.x, rect.origin.y)));
}

const StrokeStyle& Chevron::strokeStyle() {
    static const StrokeStyle style{1.5, LineCap::round, LineJoin::round, 10, {}, 0};
    return style;
}

ShapePath Chevron::path(Rect rect) const {
    const double inset = 0.2 * rect.size.width;
    const double rise = 0.15 * rect.size.height;
    const double minX = rect.origin.x;
    const double maxX = minX + rect.size.width;
    const double midX = minX + rect.size.width / 2;
    const double midY = rect.origin.y + rect.size.height / 2;
    ShapePath path;
    path.addPolyline({{minX + inset, midY - rise}, {midX, midY + rise}, {maxX - inset, midY - rise}});
    return path;
}

}  // namespace velmo
