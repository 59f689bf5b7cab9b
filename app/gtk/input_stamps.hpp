#pragma once
#include <functional>

#include "ui/reading/thread_open_timer.hpp"

namespace Gtk {
class Window;
}

namespace velmo {

// The window's input router for timing: GTK 4 keeps no current event to ask later, so every key,
// button and scroll event the window receives is stamped on the monotonic clock as it arrives and
// handed on (by default to ThreadOpenTimer::noteInput). It only watches; events go on as before.
void stampInput(Gtk::Window& window, std::function<void(InputStamp)> note = ThreadOpenTimer::noteInput);

}  // namespace velmo
