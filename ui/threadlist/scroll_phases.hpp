#pragma once
#include <optional>
#include <vector>

#include "ui/listlayout/row_swipe.hpp"

namespace velmo {

// One scroll event as the toolkit hands it over: deltas in the list's points, positive when the
// fingers move right and down, and whether it is a wheel's click rather than a smooth delta.
struct ScrollInput {
    double dx = 0;
    double dy = 0;
    double time = 0;  // seconds
    bool isDiscrete = false;
    // The toolkit says the fingers left the touchpad (an event with no deltas).
    bool isStop = false;
};

// Gives scroll events the gesture phases the row swipe decides on, where the toolkit gives none:
// a smooth event after 150 ms of quiet begins a gesture, later ones change it, and the gesture
// ends at the toolkit's stop event or once 100 ms pass without events. Wheel clicks never begin a
// gesture. Main thread only.
class ScrollPhases {
public:
    static constexpr double kQuietBeforeBegin = 0.150;  // seconds
    static constexpr double kQuietToEnd = 0.100;

    // The samples for one event, in order.
    [[nodiscard]] std::vector<ScrollSample> feed(const ScrollInput& input);
    // The toolkit says a gesture begins: its next smooth event begins it without waiting for quiet.
    void toolkitBegan();
    // The toolkit says the gesture ended.
    [[nodiscard]] std::optional<ScrollSample> toolkitEnded();
    // The end of a gesture that went quiet, once `now` is at or past `endDeadline()`.
    [[nodiscard]] std::optional<ScrollSample> idle(double now);
    // When a gesture in progress ends for want of events.
    [[nodiscard]] std::optional<double> endDeadline() const;
    [[nodiscard]] bool isInGesture() const noexcept { return inGesture_; }

private:
    [[nodiscard]] ScrollSample ended();

    bool inGesture_ = false;
    bool toolkitBegan_ = false;
    std::optional<double> lastTime_;
};

}  // namespace velmo
