#include "ui/threadlist/scroll_phases.hpp"

namespace velmo {

std::vector<ScrollSample> ScrollPhases::feed(const ScrollInput& input) {
    std::vector<ScrollSample> samples;
    const std::optional<double> previous = lastTime_;
    if (input.isStop) {
        if (inGesture_) samples.push_back(ended());
        return samples;
    }
    lastTime_ = input.time;
    if (input.isDiscrete) {
        // A wheel click scrolls the list; it ends any smooth gesture it interrupts.
        if (inGesture_) samples.push_back(ended());
        samples.push_back({ScrollPhase::none, ScrollPhase::none, input.dx, input.dy, input.time});
        return samples;
    }
    if (inGesture_) {
        samples.push_back({ScrollPhase::changed, ScrollPhase::none, input.dx, input.dy, input.time});
        return samples;
    }
    const bool quiet = !previous || input.time - *previous >= kQuietBeforeBegin;
    if (quiet || toolkitBegan_) {
        toolkitBegan_ = false;
        inGesture_ = true;
        samples.push_back({ScrollPhase::began, ScrollPhase::none, input.dx, input.dy, input.time});
        return samples;
    }
    // Events that follow an ended gesture too closely only scroll.
    samples.push_back({ScrollPhase::none, ScrollPhase::none, input.dx, input.dy, input.time});
    return samples;
}

void ScrollPhases::toolkitBegan() { toolkitBegan_ = true; }

std::optional<ScrollSample> ScrollPhases::toolkitEnded() {
    toolkitBegan_ = false;
    if (!inGesture_) return std::nullopt;
    return ended();
}

std::optional<ScrollSample> ScrollPhases::idle(double now) {
    const auto deadline = endDeadline();
    if (!deadline || now < *deadline) return std::nullopt;
    return ended();
}

std::optional<double> ScrollPhases::endDeadline() const {
    if (!inGesture_ || !lastTime_) return std::nullopt;
    return *lastTime_ + kQuietToEnd;
}

ScrollSample ScrollPhases::ended() {
    inGesture_ = false;
    // The fingers left with the last event: the release speed is measured up to it.
    return {ScrollPhase::ended, ScrollPhase::none, 0, 0, lastTime_.value_or(0)};
}

}  // namespace velmo
