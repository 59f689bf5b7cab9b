#pragma once
#include <span>

#include "ui/design/geometry.hpp"
#include "ui/onboarding/intro_frame.hpp"

namespace velmo {

// The intro film as a pure function of its time: the host runs the clock and asks for a frame on
// every display refresh, and the intro sound takes its cue times from the same constants. The
// reduced film, for reduced motion, cross-fades three still pictures in place of every movement.
struct IntroTimeline {
    enum class Variant { full, reduced };

    Variant variant = Variant::full;
    Size stage{};  // only its height counts: it sets where the envelope starts

    // When the envelope first reaches its resting place: 0.5 s plus the gentle spring's first
    // arrival (full), 0.4 s (reduced).
    [[nodiscard]] double impact() const noexcept;
    // When the film starts handing over to the first card.
    [[nodiscard]] double handOver() const noexcept;
    // The end of the film.
    [[nodiscard]] double duration() const noexcept;
    // When each letter of the wordmark is typed; none in the reduced film.
    [[nodiscard]] std::span<const double> letterTimes() const noexcept;
    // The miniature inbox's six key presses; none in the reduced film.
    [[nodiscard]] std::span<const double> keyTimes() const noexcept;

    // The frame at a time in seconds, any time: before 0 it is the frame at 0, from `duration` on
    // the last frame, finished.
    [[nodiscard]] IntroFrame frame(double time) const;

    bool operator==(const IntroTimeline&) const = default;
};

}  // namespace velmo
