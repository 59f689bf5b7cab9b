#pragma once

namespace velmo {

// Where one element of the intro film stands in a frame, relative to its resting place. It lives
// with the design values because the brand lockup, below the onboarding, takes it.
struct IntroPlacement {
    double x = 0;         // points from the resting place
    double y = 0;
    double scale = 1;     // 1 is the natural size
    double opacity = 1;   // 0 to 1
    double rotation = 0;  // turn of the element
    double blur = 0;      // blur radius in points

    // The element at rest.
    static constexpr IntroPlacement rest() noexcept { return {}; }
    // The element in place but invisible: where the intro film starts every element of a frame.
    static constexpr IntroPlacement hidden() noexcept { return {.opacity = 0}; }

    bool operator==(const IntroPlacement&) const = default;
};

}  // namespace velmo
