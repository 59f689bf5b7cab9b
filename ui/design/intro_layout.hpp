#pragma once
#include <array>

#include "ui/design/geometry.hpp"

namespace velmo {

// The intro film's geometry that other parts of the application read; the film states its own
// positions and sizes where it uses them.
namespace IntroLayout {

// Where a miniature element starts before it moves to rest: offsets in points and a rotation in
// degrees.
struct ScatterPlacement {
    double x = 0;
    double y = 0;
    double rotation = 0;

    bool operator==(const ScatterPlacement&) const = default;
};

// Nine miniature elements in three groups of three, at index group × 3 + element.
inline constexpr std::array<ScatterPlacement, 9> scatter{{
    {-70, -90, -14},
    {60, -70, 9},
    {-20, -40, -5},
    {90, -10, 17},
    {-95, 5, 8},
    {15, 25, -11},
    {70, 60, -7},
    {-60, 70, 13},
    {5, -110, 4},
}};

// The miniature thread rows' two text bars (6 points high), in points, for row i at i modulo 9.
inline constexpr std::array<double, 9> rowShortBarWidths{44, 61, 50, 67, 56, 45, 62, 51, 68};
inline constexpr std::array<double, 9> rowLongBarWidths{96, 127, 158, 125, 156, 123, 154, 121, 152};
// The other miniature rows' one bar after a 10-point square, for row i at i modulo 4.
inline constexpr std::array<double, 4> squareRowBarWidths{30, 43, 38, 33};

// The envelope's front, as fractions of its frame (y downwards): the side panel is filled with
// the raised surface, the lower panel with the base surface, and the edge is a 1-point line in the
// separator colour.
inline constexpr std::array<Point, 4> envelopeSidePanel{{{0, 0.3}, {0.49, 0.58}, {0.03, 0.84}, {0, 0.86}}};
inline constexpr std::array<Point, 4> envelopeLowerPanel{{{1, 0.32}, {0.03, 0.84}, {0, 1}, {1, 1}}};
inline constexpr std::array<Point, 2> envelopeEdge{{{1, 0.32}, {0.03, 0.84}}};

// The onboarding cards' tick: a polyline through these fractions of its rectangle.
inline constexpr std::array<Point, 3> tickPoints{{{0, 0.5}, {0.36, 0.88}, {1, 0.12}}};

}  // namespace IntroLayout
}  // namespace velmo
