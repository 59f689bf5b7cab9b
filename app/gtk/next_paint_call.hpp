#pragma once
#include <functional>

namespace Gtk {
class Widget;
}

namespace velmo {

// Runs a piece of work once after the widget's next paint: GTK paints on the frame clock, so the
// end of the first "paint" once a change was applied is when the user can see it; work the frame
// leaves for its "after-paint" comes later. Requests made before
// that paint share one run. A widget that is not realized has no frame clock and will not paint
// soon; its work runs when the main loop next goes idle instead. Main thread only.
class NextPaintCall {
public:
    NextPaintCall(Gtk::Widget& widget, std::function<void()> work);
    ~NextPaintCall();
    NextPaintCall(const NextPaintCall&) = delete;
    NextPaintCall& operator=(const NextPaintCall&) = delete;

    void request();

private:
    void run();
    void cancel();

    Gtk::Widget& widget_;
    std::function<void()> work_;
    void* clock_ = nullptr;  // the GdkFrameClock whose after-paint is connected, referenced
    unsigned long handler_ = 0;
    unsigned idleSource_ = 0;
};

}  // namespace velmo
