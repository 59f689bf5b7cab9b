#pragma once

namespace velmo {

// Plain geometry in points, y downwards, as the views lay out.
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin{};
    Size size{};

    bool operator==(const Rect&) const = default;
};

// A point within a rectangle as fractions of its width and height: (0, 0) is the top leading
// corner, (0.5, 0.5) the centre.
struct UnitPoint {
    double x = 0.5;
    double y = 0.5;

    bool operator==(const UnitPoint&) const = default;
};

}  // namespace velmo
