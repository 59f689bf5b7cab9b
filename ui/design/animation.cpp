/*
 * Works out where an animation stands after a given time and whether it has ended. Animation
 * passes the elapsed seconds to one of two visitors, which pick the formula for a spring or a
 * timed curve.
 */
#include "ui/design/animation.hpp"

#include <cmath>

#include "ui/design/spring_curve.hpp"

namespace velmo {
namespace {

struct AnimationProgress {
    double elapsed;

    double operator()(const SpringAnimation& spring) const noexcept {
        // Written as a negation so that NaN, like zero or less, counts as already at the target.
        if (!(spring.response > 0)) return 1;
        return SpringCurve{spring.response, spring.dampingFraction}.value(elapsed);
    }

    double operator()(const TimedAnimation& timed) const noexcept {
        if (!(timed.duration > 0)) return 1;
        const double runs = elapsed / timed.duration;
        // At exactly one run this gives the curve's end, where the fraction below would be back at
        // 0.
        if (!timed.repeatsForever || runs <= 1) return timed.curve.value(runs);
        double whole = 0;
        const double fraction = std::modf(runs, &whole);
        // With a duration of 2, 2.5 seconds are 1.25 runs: run 1 is odd, so an autoreversing curve
        // is read at 0.75.
        const bool backwards = timed.autoreverses && static_cast<long long>(whole) % 2 == 1;
        return timed.curve.value(backwards ? 1 - fraction : fraction);
    }
};

struct AnimationCompletion {
    double elapsed;

    bool operator()(const SpringAnimation& spring) const noexcept {
        if (!(spring.response > 0)) return true;
        const SpringCurve curve{spring.response, spring.dampingFraction};
        return elapsed >= curve.settlingTime() && std::abs(1 - curve.value(elapsed)) <= 1e-3;
    }

    bool operator()(const TimedAnimation& timed) const noexcept {
        if (!(timed.duration > 0)) return true;
        return !timed.repeatsForever && elapsed >= timed.duration;
    }
};

}  // namespace

double Animation::progress(double elapsed) const noexcept { return std::visit(AnimationProgress{elapsed}, kind); }

bool Animation::isComplete(double elapsed) const noexcept { return std::visit(AnimationCompletion{elapsed}, kind); }

}  // namespace velmo
