#include "ui/design/timing_curve.hpp"

#include <cmath>

#include "ui/design/animation.hpp"

namespace velmo {
namespace {

// One coordinate of the Bézier at parameter s, for inner control values a and b.
double timingBezier(double s, double a, double b) noexcept {
    const double rest = 1 - s;
    return 3 * rest * rest * s * a + 3 * rest * s * s * b + s * s * s;
}

}  // namespace

double TimingCurve::value(double progress) const noexcept {
    // Written so that a progress that is not a number counts as not above 0.
    const double t = progress > 0 ? (progress > 1 ? 1.0 : progress) : 0.0;
    if (t == 0 || t == 1) return t;
    // Bisection for the parameter whose x is t, starting at t itself: x(s) is near s for most
    // curves, so few rounds are needed.
    double s = t;
    double lower = 0;
    double upper = 1;
    for (int round = 0; round < 24; ++round) {
        const double x = timingBezier(s, x1, x2);
        if (std::abs(x - t) < 1e-6) break;
        if (x < t) {
            lower = s;
        } else {
            upper = s;
        }
        s = (lower + upper) / 2;
    }
    return timingBezier(s, y1, y2);
}

Animation TimingCurve::animation(double duration) const noexcept { return Animation::timed(*this, duration); }

}  // namespace velmo
