/*
 * Turns a target and an animation into a series of applied values. `animate` either lands at once
 * or records the start and installs a tick callback, which calls `step` each frame until the
 * animation is complete. A non-zero `tickId_` means that the callback is installed.
 */
#include "app/gtk/frame_animator.hpp"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <utility>

namespace velmo {
namespace {

// A depth and not a flag, so that leaving an inner scope does not switch animation back on for the
// outer one.
thread_local int withoutAnimationDepth = 0;

// Restores the depth also when the changes throw.
struct WithoutAnimationScope {
    WithoutAnimationScope() noexcept { ++withoutAnimationDepth; }
    ~WithoutAnimationScope() { --withoutAnimationDepth; }
    WithoutAnimationScope(const WithoutAnimationScope&) = delete;
    WithoutAnimationScope& operator=(const WithoutAnimationScope&) = delete;
};

}  // namespace

struct FrameAnimatorTick {
    static gboolean tick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
        return static_cast<FrameAnimator*>(self)->step(gdk_frame_clock_get_frame_time(clock)) ? G_SOURCE_CONTINUE
                                                                                               : G_SOURCE_REMOVE;
    }

    // GTK calls this once the callback is gone, however it went.
    static void removed(gpointer self) { static_cast<FrameAnimator*>(self)->tickId_ = 0; }
};

FrameAnimator::FrameAnimator(Gtk::Widget& widget, double value, std::function<void(double)> apply)
    : widget_(widget), apply_(std::move(apply)), value_(value), from_(value), target_(value) {}

// The callback holds a plain pointer to this object, so it must go first.
FrameAnimator::~FrameAnimator() { stopTicking(); }

void FrameAnimator::animate(double target, const std::optional<Animation>& animation) {
    // A value at rest sent to where it stands has nothing to show: its frames would all draw the
    // same picture.
    const bool staysAtRest = tickId_ == 0 && target == value_;
    if (!animation || staysAtRest || isAnimationDisabled() || gtk_widget_get_frame_clock(widget_.gobj()) == nullptr) {
        land(target);
        return;
    }
    from_ = value_;
    target_ = target;
    animation_ = animation;
    // The clock starts at the next frame, so that frame has an elapsed time of 0 and shows
    // `from_`.
    startTime_.reset();
    if (tickId_ == 0) {
        tickId_ = gtk_widget_add_tick_callback(widget_.gobj(), &FrameAnimatorTick::tick, this, &FrameAnimatorTick::removed);
    }
}

bool FrameAnimator::step(std::int64_t frameTime) {
    if (!animation_) return false;
    if (!startTime_) startTime_ = frameTime;
    // Microseconds to seconds: 150000 gives 0.15.
    const double elapsed = static_cast<double>(frameTime - *startTime_) / 1e6;
    if (animation_->isComplete(elapsed)) {
        animation_.reset();
        // Ends on the target itself, free of any rounding in the interpolation.
        value_ = target_;
        apply_(value_);
        return false;
    }
    // From 0.2 to 1 at progress 0.5 this gives 0.6.
    value_ = from_ + (target_ - from_) * animation_->progress(elapsed);
    apply_(value_);
    return true;
}

void FrameAnimator::land(double target) {
    stopTicking();
    animation_.reset();
    from_ = target;
    target_ = target;
    value_ = target;
    apply_(value_);
}

void FrameAnimator::stopTicking() {
    if (tickId_ != 0) gtk_widget_remove_tick_callback(widget_.gobj(), tickId_);
    tickId_ = 0;
}

void withoutAnimation(const std::function<void()>& changes) {
    const WithoutAnimationScope scope;
    changes();
}

bool isAnimationDisabled() noexcept { return withoutAnimationDepth > 0; }

}  // namespace velmo
