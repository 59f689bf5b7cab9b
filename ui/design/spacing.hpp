#pragma once
#include <array>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// The spacing steps of the 4-point grid, known by their multiple n of 4 points; there are no steps
// 5, 7, 9, 10 or 11.
struct Spacing {
    static constexpr double s1 = 4;
    static constexpr double s2 = 8;
    static constexpr double s3 = 12;
    static constexpr double s4 = 16;
    static constexpr double s6 = 24;
    static constexpr double s8 = 32;
    static constexpr double s12 = 48;

    struct Step {
        int n;
        double points;

        bool operator==(const Step&) const = default;
    };
    // The steps in order, as the style sheets list them ("space-" + n).
    static constexpr std::array<Step, 7> steps{{{1, s1}, {2, s2}, {3, s3}, {4, s4}, {6, s6}, {8, s8}, {12, s12}}};

    // Gaps off the grid that some views need: between a mark and its text, inside small chips.
    static constexpr double snug = 6;
    static constexpr double inset = 8;
    static constexpr double hair = 3;
};

// A rounded rectangle's outline. The interface always draws continuous (squircle-like) corners.
struct RoundedShape {
    double cornerRadius = 0;
    bool continuousCorners = true;

    bool operator==(const RoundedShape&) const = default;
};

// Corner radii, in points.
struct Radius {
    static constexpr double control = 8;
    static constexpr double row = 12;
    static constexpr double card = 20;
    static constexpr double tray = 28;
    static constexpr double chip = 4;
    static constexpr double skeleton = 6;

    [[nodiscard]] static constexpr RoundedShape shape(double radius) noexcept { return RoundedShape{radius, true}; }
    // The corner of a shape inset inside one with the outer radius, so both curves share a centre;
    // never below 4 points, so small shapes stay visibly rounded.
    [[nodiscard]] static constexpr Size concentric(double outer, double inset) noexcept {
        const double radius = outer - inset > 4 ? outer - inset : 4;
        return Size{radius, radius};
    }
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// How a line is stroked.
struct StrokeStyle {
    double lineWidth = 1;
    LineCap lineCap = LineCap::butt;
    LineJoin lineJoin = LineJoin::miter;
    double miterLimit = 10;
    std::vector<double> dash;
    double dashPhase = 0;

    bool operator==(const StrokeStyle&) const = default;
};

// Line widths, in points, and the dotted outline.
struct Stroke {
    static constexpr double focusRing = 2;
    static constexpr double countdownRing = 2;
    static constexpr double choiceMark = 1.5;
    // The line of drawn glyphs beside the controls' marks.
    static constexpr double glyph = 1.5;

    // Dots one point across every 4 points: each dash is almost nothing long, and its round caps
    // draw the dot.
    [[nodiscard]] static const StrokeStyle& dotted();
};

}  // namespace velmo
