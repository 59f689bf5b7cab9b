/*
 * Checks the easing curves against a second solver, and springs and animations against expected
 * figures and end rules. The curve tests share one table of named curves and compare
 * TimingCurve::value(), which bisects, with newtonValue(), which finds the same point by Newton's
 * method. The spring tests sample position over time; the animation tests ask for progress and
 * completion at chosen seconds.
 */
#include "ui/design/timing_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/design/animation.hpp"
#include "ui/design/spring_curve.hpp"

namespace velmo {
namespace {

struct NamedTimingCurve {
    const char* name;
    TimingCurve curve;
};

const NamedTimingCurve kNamedTimingCurves[] = {
    {"expoOut", TimingCurve::expoOut},
    {"cubicInOut", TimingCurve::cubicInOut},
    {"ease", TimingCurve::ease},
    {"snappy", TimingCurve::snappy},
};

// The curve solved another way: Newton's method on x(s) = t, to machine precision.
double newtonValue(const TimingCurve& curve, double t) {
    const auto coordinate = [](double s, double a, double b) {
        return 3 * (1 - s) * (1 - s) * s * a + 3 * (1 - s) * s * s * b + s * s * s;
    };
    // The derivative of coordinate by s. The Newton step divides by it, so it must not be zero: at
    // s = 0 it is 3 * a, which is positive for the named curves but zero for a curve whose x1 is
    // 0.
    const auto slope = [](double s, double a, double b) {
        return 3 * (1 - s) * (1 - s) * a + 6 * (1 - s) * s * (b - a) + 3 * s * s * (1 - b);
    };
    double s = t;
    for (int step = 0; step < 100; ++step) s -= (coordinate(s, curve.x1, curve.x2) - t) / slope(s, curve.x1, curve.x2);
    // The loop has no convergence test of its own, so this is what reports a solve that went
    // astray.
    EXPECT_NEAR(coordinate(s, curve.x1, curve.x2), t, 1e-12);
    return coordinate(s, curve.y1, curve.y2);
}

TEST(TimingCurve, ClampsProgressOutsideZeroToOne) {
    for (const auto& named : kNamedTimingCurves) {
        SCOPED_TRACE(named.name);
        EXPECT_EQ(named.curve.value(-0.3), 0);
        EXPECT_EQ(named.curve.value(0), 0);
        EXPECT_EQ(named.curve.value(1), 1);
        EXPECT_EQ(named.curve.value(1.7), 1);
        EXPECT_EQ(named.curve.value(std::numeric_limits<double>::quiet_NaN()), 0);
    }
}

TEST(TimingCurve, AgreesWithANewtonSolverAcrossEachNamedCurve) {
    EXPECT_NEAR(TimingCurve::ease.value(0.5), 0.8024, 1e-4);
    for (const auto& named : kNamedTimingCurves) {
        for (const double t : {0.001, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.95, 0.999}) {
            SCOPED_TRACE(testing::Message() << named.name << " at " << t);
            // value() stops once x is within 1e-6 of t, and a steep curve magnifies that in y:
            // expoOut starts at a slope of 1 / 0.19, about 5.3, which gives an error near 5e-6.
            EXPECT_NEAR(named.curve.value(t), newtonValue(named.curve, t), 1e-5);
        }
    }
}

TEST(SpringCurve, AnUnderdampedSpringArrivesOvershootsAndSettles) {
    const SpringCurve spring = SpringCurve::gentle;
    EXPECT_EQ(spring.value(0), 0);
    EXPECT_EQ(spring.value(-1), 0);
    EXPECT_EQ(spring.value(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_NEAR(spring.arrival(), 0.582, 1e-3);
    EXPECT_NEAR(spring.value(spring.arrival()), 1, 1e-9);
    // Still below the target just before, so arrival is a crossing on the way up, not the later
    // fall back through 1.
    EXPECT_LT(spring.value(spring.arrival() - 0.01), 1);
    EXPECT_NEAR(spring.value(0.7), 1.026, 1e-3);
    EXPECT_NEAR(spring.settlingTime(), 1.466, 1e-3);
}

TEST(SpringCurve, ACriticallyDampedSpringNeverOvershootsAndArrivesAtItsResponse) {
    const SpringCurve spring{0.25, 1};
    EXPECT_EQ(spring.arrival(), 0.25);
    double previous = 0;
    for (double t = 0.005; t < 2; t += 0.005) {
        const double value = spring.value(t);
        EXPECT_LE(value, 1) << t;
        EXPECT_GE(value, previous) << t;
        previous = value;
    }
    // After the loop, previous holds the last sample, just short of 2 seconds.
    EXPECT_NEAR(previous, 1, 1e-9);
}

TEST(Animation, ATimedAnimationFollowsItsCurveAndEndsAtItsDuration) {
    const Animation fade = TimingCurve::ease.animation(0.4);
    // Exact equality works because the double 0.4 is exactly twice 0.2, so the progress is 0.5
    // with no rounding.
    EXPECT_EQ(fade.progress(0.2), TimingCurve::ease.value(0.5));
    EXPECT_EQ(fade.progress(0.5), 1);
    EXPECT_FALSE(fade.isComplete(0.399));
    EXPECT_TRUE(fade.isComplete(0.4));

    const Animation pulse{TimedAnimation{Animation::kLinearCurve, 1, true, true}};
    EXPECT_NEAR(pulse.progress(1.25), 0.75, 1e-5);  // the second run goes back
    EXPECT_NEAR(pulse.progress(2.25), 0.25, 1e-5);
    // A repeating animation has no end, however many runs have passed.
    EXPECT_FALSE(pulse.isComplete(1000));
}

TEST(Animation, ASpringEndsOnceSettledAndCloseToItsTarget) {
    const Animation spring = Animation::spring(1, 0.75);
    EXPECT_FALSE(spring.isComplete(0.7));  // overshooting
    EXPECT_FALSE(spring.isComplete(1.4));
    EXPECT_TRUE(spring.isComplete(2.0));

    // A critically damped spring is still 0.8 % short at its settling time, so it runs on.
    const Animation row = Animation::spring(0.25, 1);
    // Built from the same two numbers as row; change them together, or the check below tests a
    // different spring's settling time.
    const double settling = SpringCurve{0.25, 1}.settlingTime();
    EXPECT_FALSE(row.isComplete(settling));
    EXPECT_TRUE(row.isComplete(0.4));
    EXPECT_NEAR(row.progress(0.4), 1, 1e-3);
}

}  // namespace
}  // namespace velmo
