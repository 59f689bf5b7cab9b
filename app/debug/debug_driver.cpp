#include "app/debug/debug_driver.hpp"

#include <glib.h>

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <cmath>

#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "ui/debug/fake_step.hpp"
#include "ui/debug/input_script.hpp"
#include "ui/debug/swipe_script.hpp"

namespace velmo {
namespace {

unsigned scriptMilliseconds(double seconds) { return static_cast<unsigned>(std::lround(std::max(0.0, seconds) * 1000)); }

// A point of the window in the table's coordinates; none when the two are not in one window.
std::optional<Point> scriptedTablePoint(Gtk::Window& window, ThreadTableView& table, Point point) {
    double x = 0;
    double y = 0;
    if (!window.translate_coordinates(table, point.x, point.y, x, y)) return std::nullopt;
    return Point{x, y};
}

void deliverScriptedSample(Gtk::Window& window, ThreadTableView& table, const SwipeScript::TimedSample& timed) {
    ThreadTableSwipes& swipes = table.swipes();
    switch (timed.sample.phase) {
        case ScrollPhase::mayBegin:
            swipes.scrollBegan();
            return;
        case ScrollPhase::ended:
        case ScrollPhase::cancelled:
            swipes.scrollEnded();
            return;
        default:
            break;
    }
    const auto at = scriptedTablePoint(window, table, timed.location);
    if (!at) return;
    ScrollInput input;
    // The toolkit's deltas scroll the content, against the fingers' travel.
    input.dx = -timed.sample.dx;
    input.dy = -timed.sample.dy;
    input.time = static_cast<double>(g_get_monotonic_time()) / 1e6;
    (void)swipes.scroll(input, *at);
}

}  // namespace

void DebugDriver::start(Gtk::Application& application, std::string script) {
    Glib::signal_timeout().connect_once(
        sigc::track_object(
            [&application, script = std::move(script)] {
                for (Gtk::Window* window : application.get_windows()) {
                    if (window->get_child() && window->get_visible()) {
                        run(script, *window);
                        return;
                    }
                }
            },
            application),
        kStartDelayMs);
}

void DebugDriver::run(std::string_view script, Gtk::Window& window) {
    for (const ScriptStep& step : InputScript::parse(script).steps) {
        Glib::signal_timeout().connect_once(
            sigc::track_object([&window, step] { perform(step.verb, step.argument, window); }, window),
            scriptMilliseconds(step.delay));
    }
}

void DebugDriver::perform(std::string_view verb, std::string_view argument, Gtk::Window& window) {
    if (verb == "swipe") {
        playSwipeScript(argument, window);
    } else if (verb == "fake") {
        applyFakeStep(session, argument);
    }
}

void playSwipeScript(std::string_view argument, Gtk::Window& window) {
    // The swipe left held on a row lives as long as the process.
    static SwipeScript heldSwipeScript;
    auto* content = dynamic_cast<MainWindow*>(window.get_child());
    ThreadListColumn* list = content ? content->listColumn() : nullptr;
    if (!list) return;
    ThreadTableView* table = &list->table();
    const auto samples = heldSwipeScript.play(argument, [&](Point point) -> std::optional<double> {
        const auto at = scriptedTablePoint(window, *table, point);
        if (!at) return std::nullopt;
        return table->swipes().controller().rowWidth(*at);
    });
    for (const SwipeScript::TimedSample& timed : samples) {
        Glib::signal_timeout().connect_once(
            sigc::track_object([&window, table, timed] { deliverScriptedSample(window, *table, timed); }, window, *table),
            scriptMilliseconds(timed.at));
    }
}

}  // namespace velmo
