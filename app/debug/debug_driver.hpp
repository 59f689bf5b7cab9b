#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace Gtk {
class Application;
class Window;
}  // namespace Gtk

namespace velmo {

class AppSession;

// Plays the input script of a scripted run (--script with --test-harness, in a build with VELMO_TEST_HOOKS) into the
// running window, so a run can be driven without a person at the keyboard. The verbs are those
// of `ScriptVerb`: the input steps (app/debug/script_input.hpp), "dump" (`writeScriptDump`),
// "search" (`runSearchVerb`), "account" and "labels" (`AppSession::runAccountScript` and
// `runLabelScript`), "swipe" (row swipes through the thread list's scroll handling), "fake" (a control word for the
// fixture accounts, see `applyFakeStep`), "well" (`performWellStep`), "pane", the window steps
// (app/debug/window_steps.hpp), "walk" (app/debug/layout_walk.hpp), the menu steps (app/debug/menu_steps.hpp) and the one-call
// session verbs (`performSessionStep`). Other verbs do nothing in their slot. An "until" step
// (`ScriptCondition`) holds the steps after it until its condition holds, polled every 50 ms;
// one that never holds logs "Input script stopped: ..." and ends the run. The application is
// held until a second after the last deadline, then "Input script ended" is logged. Main thread
// only; nothing is ever reported.
struct DebugDriver {
    // The session the verbs that call into it read first, doing nothing when it is gone. The shell
    // hands it over when it starts the run, and it stays set for the life of the process; weak, so
    // the driver never keeps a session past the application's own reference.
    static inline std::weak_ptr<AppSession> session;

    // Time for the first window to settle before the script starts.
    static constexpr unsigned kStartDelayMs = 600;
    // How long after the last step's deadline the run ends.
    static constexpr double kEndGrace = 1.0;  // seconds

    // Starts the script on the application's first visible window with content, after the start
    // delay; no window, no run.
    static void start(Gtk::Application& application, std::string script);
    // Schedules every step at its deadline from now, or from the moment the "until" step before it
    // held; a step whose window is gone does nothing. Turns the text cursor's blinking off.
    static void run(std::string_view script, Gtk::Window& window);
    static void perform(std::string_view verb, std::string_view argument, Gtk::Window& window);
};

// The "swipe" step: the samples of the command (see `SwipeScript`) go, at their deadlines, to the
// row swipes of the thread list in the window's `MainWindow`, as its scroll handlers would hand on
// a touchpad's events.
void playSwipeScript(std::string_view argument, Gtk::Window& window);

}  // namespace velmo
