#pragma once
#include <optional>
#include <variant>
#include <vector>

#include "ui/design/swipe.hpp"

namespace velmo {

// Gesture phases of one scroll event, as the thread table maps the toolkit's onto them.
enum class ScrollPhase { none, mayBegin, began, changed, stationary, ended, cancelled };

struct ScrollSample {
    ScrollPhase phase = ScrollPhase::none;
    ScrollPhase momentumPhase = ScrollPhase::none;  // none for events made by the fingers
    double dx = 0;
    double dy = 0;
    double time = 0;  // seconds

    bool operator==(const ScrollSample&) const = default;
};

// Decides, event by event, whether a two-finger gesture scrolls the list or swipes a row. The
// choice is made once, on a gesture's first event; the momentum after a swipe never reaches the list.
struct RowSwipeArbiter {
    enum class State { idle, scrolling, swiping, coasting };
    enum class Decision { pass, begin, track, release, cancel, swallow };

    State state = State::idle;

    [[nodiscard]] static bool isHorizontal(double dx, double dy) noexcept;
    Decision decide(const ScrollSample& sample, bool canSwipe) noexcept;
};

// One row swipe: the fingers' travel, the rubber-banded offset the row shows, whether it is armed,
// and the outcome when the fingers lift.
struct RowSwipe {
    struct Sample {
        double time = 0;
        double travel = 0;

        bool operator==(const Sample&) const = default;
    };
    enum class Direction { right, left };
    enum class Crossing { armed, disarmed };
    struct Commit {
        Direction direction = Direction::right;

        bool operator==(const Commit&) const = default;
    };
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };
    using Outcome = std::variant<Commit, Cancel>;
    struct Release {
        Outcome outcome = Cancel{};
        double offset = 0;    // where the row is at release
        double target = 0;    // 0, width or −width
        double velocity = 0;  // of the settling animation, points per second

        bool operator==(const Release&) const = default;
    };

    // The thresholds are the design's (`Swipe`); this is only the shortest span a speed is measured over.
    static constexpr double kMinimumSpan = 0.001;  // seconds

    double width = 1;
    double travel = 0;
    bool isArmed = false;
    std::vector<Sample> samples;

    RowSwipe(double width, double offset, double time);

    [[nodiscard]] static double offset(double travel, double width) noexcept;
    [[nodiscard]] static double travelForOffset(double offset, double width) noexcept;
    [[nodiscard]] static std::optional<Direction> direction(double value) noexcept;
    [[nodiscard]] static double springVelocity(double velocity, double from, double to) noexcept;

    [[nodiscard]] double offset() const noexcept { return offset(travel, width); }
    [[nodiscard]] double threshold() const noexcept { return Swipe::commitFraction * width; }
    [[nodiscard]] std::optional<Direction> direction() const noexcept { return direction(travel); }

    std::optional<Crossing> move(double delta, double time);
    [[nodiscard]] double velocity(double now) const noexcept;
    [[nodiscard]] Release release(double now) const noexcept;

    bool operator==(const RowSwipe&) const = default;
};

}  // namespace velmo
