#pragma once

namespace velmo {

// The sideways shake of a drop well that refused a drop. Its phase is the number of shakes so far;
// animating it from n to n + 1 swings the card right and left twice with a shrinking amplitude,
// ending where it began. Pure.
struct DropShake {
    // The amplitude in points; none when motion is reduced.
    static constexpr double kTravel = 3;
    // The length of one shake, on an ease-out curve.
    static constexpr double kDuration = 0.2;

    double phase = 0;
    double travel = kTravel;

    // The horizontal offset in points: sin(4π f) · travel · (1 − f), f the fraction of the phase.
    [[nodiscard]] double offset() const noexcept;
};

}  // namespace velmo
