#pragma once
#include <variant>

#include "ui/design/timing_curve.hpp"

namespace velmo {

// A spring animation: it has no fixed length and ends once it has settled.
struct SpringAnimation {
    double response = 0;
    double dampingFraction = 1;
    double blendDuration = 0;

    bool operator==(const SpringAnimation&) const = default;
};

// An animation along a timing curve for a fixed time, once or repeated forever.
struct TimedAnimation {
    TimingCurve curve;
    double duration = 0;  // seconds
    bool repeatsForever = false;
    bool autoreverses = false;  // with repeatsForever: every second run goes back

    bool operator==(const TimedAnimation&) const = default;
};

// How a change moves, as data without a toolkit: the application's animator plays it on a
// widget's frame clock. "No animation" is an absent `std::optional<Animation>`.
struct Animation {
    std::variant<SpringAnimation, TimedAnimation> kind;

    // The toolkit's standard curves, as the style sheet's keywords define them.
    static constexpr TimingCurve kEaseOutCurve{0, 0, 0.58, 1};
    static constexpr TimingCurve kEaseInOutCurve{0.42, 0, 0.58, 1};
    static constexpr TimingCurve kLinearCurve{0, 0, 1, 1};

    static constexpr Animation spring(double response, double dampingFraction) noexcept {
        return Animation{SpringAnimation{response, dampingFraction, 0}};
    }
    static constexpr Animation timed(TimingCurve curve, double duration) noexcept {
        return Animation{TimedAnimation{curve, duration}};
    }
    static constexpr Animation easeOut(double duration) noexcept { return timed(kEaseOutCurve, duration); }
    static constexpr Animation easeInOut(double duration) noexcept { return timed(kEaseInOutCurve, duration); }
    static constexpr Animation linear(double duration) noexcept { return timed(kLinearCurve, duration); }

    // The fraction of the way from the start to the target `elapsed` seconds in: 0 at the start,
    // 1 at the target, beyond 1 while a spring overshoots.
    [[nodiscard]] double progress(double elapsed) const noexcept;
    // Whether the animation has ended by then and the value may rest on its target: a timed one
    // after its duration (never when it repeats forever), a spring once its envelope has settled
    // and it is within 0.1 % of the distance.
    [[nodiscard]] bool isComplete(double elapsed) const noexcept;

    bool operator==(const Animation&) const = default;
};

}  // namespace velmo
