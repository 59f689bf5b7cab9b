#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace Gtk {
class Widget;
}

namespace velmo {

// Runs work right after the window has painted its current frame, so that what the work changes
// (the reading pane loading a thread) comes after what the frame shows (the list's new
// selection). Queued work runs once, in order, without animation, after the frame clock's
// "after-paint"; when the followed window is not shown, no frame will come and it runs from an
// idle source instead. Work scheduled by the work itself waits for the next frame. Work scheduled
// as animated keeps its animations (the sidebar's counts following the list). One queue for the
// process, run in the order scheduled; main thread only.
class AfterFrameScheduler {
public:
    [[nodiscard]] static AfterFrameScheduler& shared();

    AfterFrameScheduler() = default;
    ~AfterFrameScheduler();
    AfterFrameScheduler(const AfterFrameScheduler&) = delete;
    AfterFrameScheduler& operator=(const AfterFrameScheduler&) = delete;

    // The widget whose window's frames the work follows: the last one given, while it lives.
    void follow(Gtk::Widget& widget);
    void schedule(std::function<void()> work);
    void scheduleAnimated(std::function<void()> work);

    [[nodiscard]] std::size_t pendingCount() const noexcept { return queue_.size(); }

private:
    struct Work {
        std::function<void()> run;
        bool animates = false;
    };

    void arm();
    void drain();
    void connectClock(void* clock);

    std::vector<Work> queue_;
    // The followed widget, cleared by GObject when it is finalized.
    void* widget_ = nullptr;
    // The GdkFrameClock whose after-paint is connected, referenced; kept across frames so that a
    // frame's own emission never reaches work queued during it.
    void* clock_ = nullptr;
    unsigned long handler_ = 0;
    unsigned idleSource_ = 0;
    // Drains the queue when the awaited paint never comes (the window hidden or destroyed first).
    unsigned fallbackSource_ = 0;
    bool awaitsPaint_ = false;
};

// The inbox model's `afterFrame`: the shared scheduler's `schedule`.
void scheduleAfterFrame(std::function<void()> work);
// The inbox model's `afterListFrame`: the shared scheduler's `scheduleAnimated`.
void scheduleAnimatedAfterFrame(std::function<void()> work);

}  // namespace velmo
