#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// A 2-D affine map: x' = a·x + c·y + tx, y' = b·x + d·y + ty (y downwards, as the views draw).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] static AffineTransform translation(double x, double y) noexcept { return {1, 0, 0, 1, x, y}; }
    [[nodiscard]] static AffineTransform scale(double sx, double sy) noexcept { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise on screen for a positive angle, since y points down.
    [[nodiscard]] static AffineTransform rotation(double radians) noexcept;

    // This map followed by `next`.
    [[nodiscard]] AffineTransform then(const AffineTransform& next) const noexcept;
    [[nodiscard]] Point apply(Point p) const noexcept { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    bool operator==(const AffineTransform&) const = default;
};

// A drawn outline as a list of elements, free of any toolkit: the views hand it to cairo. Curves
// are Bézier curves; quads keep their one control point.
class ShapePath {
public:
    enum class Kind { move, line, quad, curve, close };
    struct Element {
        Kind kind = Kind::move;
        // move and line: points[0] is the end. quad: end, control. curve: end, control 1, control 2.
        std::array<Point, 3> points{};

        bool operator==(const Element&) const = default;
    };
    enum class Direction { clockwise, counterClockwise };  // as seen on screen

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point end, Point control);
    void curveTo(Point end, Point control1, Point control2);
    void close();

    // Straight lines through the points, as one open subpath.
    void addPolyline(std::initializer_list<Point> points);
    // A rounded rectangle with continuous corners, starting at its top edge. The radius is kept to
    // half the shorter side.
    void addRoundedRect(Rect rect, double cornerRadius, Direction direction = Direction::clockwise);
    void addEllipse(Rect rect);
    // A circular arc from `startAngle` to `endAngle` (radians, increasing clockwise on screen),
    // joined to the current point by a line, or starting a subpath when there is none.
    void addArc(Point centre, double radius, double startAngle, double endAngle);
    void append(const ShapePath& other);

    void transform(const AffineTransform& t);
    [[nodiscard]] ShapePath transformed(const AffineTransform& t) const;

    [[nodiscard]] const std::vector<Element>& elements() const noexcept { return elements_; }
    [[nodiscard]] bool isEmpty() const noexcept { return elements_.empty(); }
    void reserve(std::size_t count) { elements_.reserve(count); }
    // The smallest rectangle holding every end and control point.
    [[nodiscard]] Rect controlPointBounds() const noexcept;
    // Whether the point is inside under the non-zero winding rule, with curves followed closely
    // enough to judge points a hundredth of a unit from the outline.
    [[nodiscard]] bool contains(Point p) const;

    bool operator==(const ShapePath&) const = default;

private:
    std::vector<Element> elements_;
    bool hasCurrentPoint_ = false;
};

}  // namespace velmo
