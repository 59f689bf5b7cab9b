/*
 * Lets each timer request a call at the window's next paint, which then ends the jump or open
 * being measured.
 */
#include "app/debug/timing_hooks.hpp"

#include <gtkmm/window.h>

#include "app/gtk/input_stamps.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/reading/thread_open_timer.hpp"

namespace velmo {

TimingHooks::TimingHooks(Gtk::Window& window, JumpTimer& jumps, ThreadOpenTimer& opens)
    : jumps_(jumps),
      opens_(opens),
      jumpPaint_(window, [&jumps] { jumps.idle(); }),
      openPaint_(window, [&opens] { opens.finish(); }) {
    jumps_.setIdleRequest([this] { jumpPaint_.request(); });
    opens_.setIdleRequest([this] { openPaint_.request(); });
    stampInput(window);
}

TimingHooks::~TimingHooks() {
    // Both requests capture this, so they are emptied before the paint calls they use are
    // destroyed.
    jumps_.setIdleRequest({});
    opens_.setIdleRequest({});
}

}  // namespace velmo
