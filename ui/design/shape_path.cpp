/*
 * Builds vector outlines as a list of move, line, quadratic, cubic and close elements, and answers
 * geometric questions about them. The shape builders reduce rectangles, ellipses and arcs to the
 * basic drawing calls, which keep one rule: the first drawing call on an empty path puts a move in
 * front. Transforms act on the stored points, and the bounds and hit test read them back by
 * element kind. The y axis points down, so clockwise means right along the top edge and then down.
 */
#include "ui/design/shape_path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmo {
namespace {

// Control-point distance of a cubic that follows a quarter circle of radius 1.
constexpr double kQuarterCircle = 0.5522847498307936;
// A continuous corner begins this many radii before the corner, so its curvature rises gradually
// from the straight side instead of jumping to 1 / radius.
constexpr double kContinuousExtent = 1.28195;
// Where that corner's cubic puts its control points, as a share of the extent from its ends.
constexpr double kContinuousHandle = 0.66;

Point lerp(Point from, Point to, double t) noexcept {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// Edges of a subpath followed with straight pieces, for the winding count.
class Flattener {
public:
    explicit Flattener(Point probe) : probe_(probe) {}

    // Closes the previous subpath first, because the hit test treats an open outline as closed. On
    // a new object both points are equal, so nothing is added.
    void start(Point p) {
        closeSubpath();
        start_ = p;
        current_ = p;
    }
    void edge(Point to) {
        const Point from = current_;
        current_ = to;
        // An edge counts when it spans the probe's height, smaller y included and larger y
        // excluded, so a corner shared by two edges is not counted twice and horizontal edges
        // never count. With the probe at (1, 1), the edge from (2, 0) to (2, 2) has a side of 2
        // and adds one; walked the other way it takes one off.
        if (from.y <= probe_.y) {
            if (to.y > probe_.y && side(from, to) > 0) ++winding_;
        } else if (to.y <= probe_.y && side(from, to) < 0) {
            --winding_;
        }
    }
    void closeSubpath() {
        // The current point ends up at the start, so closing twice adds nothing and a following
        // line continues from there.
        if (current_ != start_) edge(start_);
    }
    Point current() const noexcept { return current_; }
    int winding() const noexcept { return winding_; }

private:
    // A cross product whose sign tells on which side of the edge the probe lies. Zero means it is
    // on the edge's line, which neither branch above counts.
    double side(Point from, Point to) const noexcept {
        return (to.x - from.x) * (probe_.y - from.y) - (probe_.x - from.x) * (to.y - from.y);
    }

    Point probe_;
    Point start_{};
    Point current_{};
    int winding_ = 0;
};

constexpr int kCurvePieces = 32;

}  // namespace

// With y pointing down, a positive angle turns clockwise: a quarter turn takes (1, 0) to (0, 1).
AffineTransform AffineTransform::rotation(double radians) noexcept {
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0, 0};
}

// Applies this transform first and next second, and the order matters: a shift by (1, 0) followed
// by a quarter turn sends the origin to (0, 1), while the reverse order sends it to (1, 0).
AffineTransform AffineTransform::then(const AffineTransform& next) const noexcept {
    return {next.a * a + next.c * b,
            next.b * a + next.d * b,
            next.a * c + next.c * d,
            next.b * c + next.d * d,
            next.a * tx + next.c * ty + next.tx,
            next.b * tx + next.d * ty + next.ty};
}

void ShapePath::moveTo(Point p) {
    elements_.push_back({Kind::move, {p}});
    // close() leaves this set, so a line added after closing is stored as a line and goes on from
    // the closed subpath's start.
    hasCurrentPoint_ = true;
}

void ShapePath::lineTo(Point p) {
    if (!hasCurrentPoint_) return moveTo(p);
    elements_.push_back({Kind::line, {p}});
}

void ShapePath::quadTo(Point end, Point control) {
    // Without a current point the curve begins at its own first control point.
    if (!hasCurrentPoint_) moveTo(control);
    elements_.push_back({Kind::quad, {end, control}});
}

void ShapePath::curveTo(Point end, Point control1, Point control2) {
    if (!hasCurrentPoint_) moveTo(control1);
    elements_.push_back({Kind::curve, {end, control1, control2}});
}

void ShapePath::close() {
    if (!hasCurrentPoint_) return;
    elements_.push_back({Kind::close, {}});
}

// The first point starts a new subpath even when the path has a current point, and the outline is
// left open. An empty list adds nothing.
void ShapePath::addPolyline(std::initializer_list<Point> points) {
    bool first = true;
    for (const Point p : points) {
        if (first) {
            moveTo(p);
        } else {
            lineTo(p);
        }
        first = false;
    }
}

void ShapePath::addRoundedRect(Rect rect, double cornerRadius, Direction direction) {
    const double x0 = rect.origin.x;
    const double y0 = rect.origin.y;
    const double x1 = x0 + rect.size.width;
    const double y1 = y0 + rect.size.height;
    const double half = std::min(rect.size.width, rect.size.height) / 2;
    // A corner may use at most half of the shorter side, so neighbours meet without overlapping.
    // Radius 8 asks for 8 * 1.28195, about 10.26, but gets 8 in a 100 by 16 rectangle. A negative
    // radius gives square corners. Width and height must not be negative, as clamp needs an upper
    // bound of at least 0.
    const double extent = std::clamp(cornerRadius * kContinuousExtent, 0.0, half);
    // The corners in clockwise order from the top left, each with the unit steps that lead away
    // from it along the edge before it and the edge after it.
    struct Corner {
        Point at;
        Point before;
        Point after;
    };
    std::array<Corner, 4> corners{{{{x0, y0}, {0, 1}, {1, 0}},
                                   {{x1, y0}, {-1, 0}, {0, 1}},
                                   {{x1, y1}, {0, -1}, {-1, 0}},
                                   {{x0, y1}, {1, 0}, {0, -1}}}};
    // Reversing visits the corners from the bottom left to the bottom right, top right and top
    // left. The swap is needed because the edge that led away from a corner now leads into it.
    if (direction == Direction::counterClockwise) {
        std::reverse(corners.begin(), corners.end());
        for (Corner& corner : corners) std::swap(corner.before, corner.after);
    }
    const auto along = [](Point from, Point step, double distance) {
        return Point{from.x + step.x * distance, from.y + step.y * distance};
    };
    // Starts just past corner 0. The loop then takes corners 1, 2, 3 and, through the modulo, 0
    // last, so the outline ends where it began.
    moveTo(along(corners[0].at, corners[0].after, extent));
    for (std::size_t i = 1; i <= corners.size(); ++i) {
        const Corner& corner = corners[i % corners.size()];
        lineTo(along(corner.at, corner.before, extent));
        if (extent > 0) {
            // The control points sit at 1 - 0.66 = 0.34 of the extent from the corner: with an
            // extent of 10 the curve starts 10 away and its handles are 3.4 away.
            curveTo(along(corner.at, corner.after, extent),
                    along(corner.at, corner.before, extent * (1 - kContinuousHandle)),
                    along(corner.at, corner.after, extent * (1 - kContinuousHandle)));
        }
    }
    close();
}

void ShapePath::addEllipse(Rect rect) {
    const double rx = rect.size.width / 2;
    const double ry = rect.size.height / 2;
    const double cx = rect.origin.x + rx;
    const double cy = rect.origin.y + ry;
    const double kx = rx * kQuarterCircle;
    const double ky = ry * kQuarterCircle;
    // Runs clockwise from the rightmost point. Direction matters when shapes are combined: inside
    // a counterclockwise rectangle the windings cancel to 0 and the ellipse becomes a hole.
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    close();
}

void ShapePath::addArc(Point centre, double radius, double startAngle, double endAngle) {
    const auto at = [&](double angle) {
        return Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    };
    // Joins the arc to the current point with a straight line, or starts a subpath here if there
    // is none.
    lineTo(at(startAngle));
    // One cubic per quarter turn at most keeps the curve within 0.03 % of the circle.
    const double sweep = endAngle - startAngle;
    // Taking off 1e-9 stops rounding from splitting an exact half circle into three pieces instead
    // of two. A sweep of zero still gives one piece, so the division below is defined.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const double step = sweep / pieces;
    // A quarter turn of radius 1 gives 4 / 3 * tan(pi / 8), about 0.5523, which agrees with
    // kQuarterCircle. A negative sweep makes the handle negative, which turns the tangents round
    // for an arc drawn backwards.
    const double handle = radius * 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double a0 = startAngle + step * i;
        const double a1 = a0 + step;
        const Point p0 = at(a0);
        const Point p1 = at(a1);
        // The control points lie on the circle's tangents, forwards from p0 and back from p1, so
        // neighbouring pieces join smoothly.
        curveTo(p1, {p0.x - handle * std::sin(a0), p0.y + handle * std::cos(a0)},
                {p1.x + handle * std::sin(a1), p1.y - handle * std::cos(a1)});
    }
}

void ShapePath::append(const ShapePath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    // Later lines go on from the appended path's last point; appending an empty path changes
    // nothing.
    hasCurrentPoint_ = hasCurrentPoint_ || other.hasCurrentPoint_;
}

void ShapePath::transform(const AffineTransform& t) {
    for (Element& element : elements_) {
        // Mapping the control points maps the whole curve, since affine maps preserve Bézier
        // curves. Unused slots are changed too, but the bounds and the hit test do not read them.
        for (Point& p : element.points) p = t.apply(p);
    }
}

ShapePath ShapePath::transformed(const AffineTransform& t) const {
    ShapePath copy = *this;
    copy.transform(t);
    return copy;
}

// The box holds the control points, so it can be larger than the drawn curve: from (0, 0) to (10,
// 0) with control (5, 10) it is 10 high, while the curve reaches only 5.
Rect ShapePath::controlPointBounds() const noexcept {
    if (elements_.empty()) return {};
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Element& element : elements_) {
        // Slots beyond this count are not part of the outline and could stretch the box.
        const int used = element.kind == Kind::close ? 0 : element.kind == Kind::quad ? 2 : element.kind == Kind::curve ? 3 : 1;
        for (int i = 0; i < used; ++i) {
            const Point p = element.points[static_cast<std::size_t>(i)];
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// Uses the non-zero winding rule: two overlapping shapes drawn the same way count 2 and stay
// filled, while opposite ones cancel out.
bool ShapePath::contains(Point p) const {
    Flattener flattener(p);
    for (const Element& element : elements_) {
        switch (element.kind) {
            case Kind::move: flattener.start(element.points[0]); break;
            case Kind::line: flattener.edge(element.points[0]); break;
            case Kind::quad: {
                // Saved before the loop, because edge() moves the current point with each piece.
                const Point from = flattener.current();
                for (int i = 1; i <= kCurvePieces; ++i) {
                    const double t = static_cast<double>(i) / kCurvePieces;
                    // The end is stored first and the control second, hence points[1] before
                    // points[0].
                    flattener.edge(lerp(lerp(from, element.points[1], t), lerp(element.points[1], element.points[0], t), t));
                }
                break;
            }
            case Kind::curve: {
                const Point from = flattener.current();
                const auto& [end, c1, c2] = element.points;
                for (int i = 1; i <= kCurvePieces; ++i) {
                    const double t = static_cast<double>(i) / kCurvePieces;
                    const Point a = lerp(lerp(from, c1, t), lerp(c1, c2, t), t);
                    const Point b = lerp(lerp(c1, c2, t), lerp(c2, end, t), t);
                    flattener.edge(lerp(a, b, t));
                }
                break;
            }
            case Kind::close: flattener.closeSubpath(); break;
        }
    }
    // No later move closes the last subpath, so it is closed here before the count is read.
    flattener.closeSubpath();
    return flattener.winding() != 0;
}

}  // namespace velmo
