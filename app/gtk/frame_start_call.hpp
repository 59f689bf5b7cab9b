#pragma once
#include <functional>

namespace Gtk {
class Widget;
}

namespace velmo {

// Runs a piece of work once, on the main loop's next high-priority idle turn or as the widget's
// frame clock begins a frame ("before-paint"), whichever comes first. The clock can begin a frame
// before that idle runs: work taken then is laid out in that frame, so two views that change
// together never show one change a frame before the other. Requests made before the run share
// it. Main thread only.
class FrameStartCall {
public:
    FrameStartCall(Gtk::Widget& widget, std::function<void()> work);
    ~FrameStartCall();
    FrameStartCall(const FrameStartCall&) = delete;
    FrameStartCall& operator=(const FrameStartCall&) = delete;

    void request();
    [[nodiscard]] bool isRequested() const noexcept { return idleSource_ != 0; }

private:
    void run();
    void cancel();

    Gtk::Widget& widget_;
    std::function<void()> work_;
    void* clock_ = nullptr;  // the GdkFrameClock whose before-paint is connected, referenced
    unsigned long handler_ = 0;
    unsigned idleSource_ = 0;
};

}  // namespace velmo
