#pragma once
#include <memory>

#include "app/gtk/next_paint_call.hpp"

namespace Gtk {
class Window;
}

namespace velmo {

class JumpTimer;
class ThreadOpenTimer;

// Ties the timing instruments to a window: a jump or an open ends at the first paint after its
// change was applied, and opens count from the key or button event that led to them. Lives as
// long as the window; the timers fall back to measuring nothing once it is gone.
class TimingHooks {
public:
    TimingHooks(Gtk::Window& window, JumpTimer& jumps, ThreadOpenTimer& opens);
    ~TimingHooks();
    TimingHooks(const TimingHooks&) = delete;
    TimingHooks& operator=(const TimingHooks&) = delete;

private:
    JumpTimer& jumps_;
    ThreadOpenTimer& opens_;
    NextPaintCall jumpPaint_;
    NextPaintCall openPaint_;
};

}  // namespace velmo
