#pragma once

namespace velmo {

struct Animation;

// A cubic Bézier easing from (0, 0) to (1, 1) through two inner control points, as the style
// sheet's cubic-bezier() writes it; evaluated by hand where a timeline computes every frame.
struct TimingCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    static const TimingCurve expoOut;
    static const TimingCurve cubicInOut;
    static const TimingCurve ease;
    static const TimingCurve snappy;

    // The eased value at a progress, which is clamped to 0 … 1. Bounded work and no allocation:
    // the intro film evaluates several curves per frame.
    [[nodiscard]] double value(double progress) const noexcept;
    // An animation along this curve lasting `duration` seconds.
    [[nodiscard]] Animation animation(double duration) const noexcept;

    bool operator==(const TimingCurve&) const = default;
};

inline constexpr TimingCurve TimingCurve::expoOut{0.19, 1, 0.22, 1};
inline constexpr TimingCurve TimingCurve::cubicInOut{0.645, 0.045, 0.355, 1};
inline constexpr TimingCurve TimingCurve::ease{0.25, 0.1, 0.25, 1};
inline constexpr TimingCurve TimingCurve::snappy{0.2, 0.9, 0.3, 1};

}  // namespace velmo
