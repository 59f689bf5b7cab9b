#pragma once

namespace velmo {

// A damped spring moving from 0 to 1: `response` is the period of the undamped oscillation in
// seconds, `dampingFraction` 1 is critically damped and below 1 oscillates.
struct SpringCurve {
    double response = 0;
    double dampingFraction = 0;

    static const SpringCurve gentle;

    // The position `time` seconds after the start; 0 at or before it, and for a time that is not
    // a number.
    [[nodiscard]] double value(double time) const noexcept;
    // Seconds until the spring first reaches 1; a spring that does not oscillate takes its response.
    [[nodiscard]] double arrival() const noexcept;
    // Seconds until the oscillation's envelope has shrunk to 0.1 % of the distance.
    [[nodiscard]] double settlingTime() const noexcept;

    bool operator==(const SpringCurve&) const = default;
};

inline constexpr SpringCurve SpringCurve::gentle{1.0, 0.75};

}  // namespace velmo
