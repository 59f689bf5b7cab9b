#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/design/animation.hpp"

namespace Gtk {
class Widget;
}

namespace velmo {

// Plays one number of a widget (an opacity, a scale, an offset) toward its target on the widget's
// frame clock, calling `apply` with each frame's value. The animation comes from the design
// tokens, already chosen for reduced motion. Retargeting mid-way starts from the value shown.
// The tick callback stays only while the value moves. Main thread only.
class FrameAnimator {
public:
    // Starts at `value`, which is taken as already applied.
    FrameAnimator(Gtk::Widget& widget, double value, std::function<void(double)> apply);
    ~FrameAnimator();
    FrameAnimator(const FrameAnimator&) = delete;
    FrameAnimator& operator=(const FrameAnimator&) = delete;

    // Moves to `target` with the animation. Without one, at rest on `target` already, inside
    // `withoutAnimation`, or on a widget that is not realized (it has no frame clock and would not
    // move), the value lands at once and no frame is asked for.
    void animate(double target, const std::optional<Animation>& animation);

    [[nodiscard]] double value() const noexcept { return value_; }
    [[nodiscard]] double target() const noexcept { return target_; }
    // Whether the tick callback is installed.
    [[nodiscard]] bool isAnimating() const noexcept { return tickId_ != 0; }

private:
    friend struct FrameAnimatorTick;

    // One frame at `frameTime` (microseconds on the frame clock); whether the value moves on.
    bool step(std::int64_t frameTime);
    void land(double target);
    void stopTicking();

    Gtk::Widget& widget_;
    std::function<void(double)> apply_;
    double value_;
    double from_;
    double target_;
    std::optional<Animation> animation_;
    std::optional<std::int64_t> startTime_;
    unsigned tickId_ = 0;
};

// Runs `changes` so that every animator they start lands at once: state changes applied without
// motion. Nests.
void withoutAnimation(const std::function<void()>& changes);
[[nodiscard]] bool isAnimationDisabled() noexcept;

}  // namespace velmo
