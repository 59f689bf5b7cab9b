#include "app/debug/debug_driver.hpp"

#include <glib.h>

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <cmath>

#include "app/debug/debug_dumps.hpp"
#include "app/debug/layout_walk.hpp"
#include "app/debug/menu_steps.hpp"
#include "app/debug/script_input.hpp"
#include "app/debug/window_steps.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/reading/attachment_desktop.hpp"
#include "app/reading/thread_pane.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/debug/debug_driver_log.hpp"
#include "ui/debug/compose_step.hpp"
#include "ui/debug/fake_step.hpp"
#include "ui/debug/input_script.hpp"
#include "ui/debug/script_keys.hpp"
#include "ui/debug/script_target.hpp"
#include "ui/debug/script_verb.hpp"
#include "ui/debug/session_step.hpp"
#include "ui/debug/swipe_script.hpp"
#include "ui/debug/todo_step.hpp"
#include "ui/debug/well_step.hpp"
#include "ui/debug/writing_help_step.hpp"
#include "ui/reading/attachment_actions.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/search_script.hpp"
#include "ui/window/sidebar_drop.hpp"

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
    const InputScript parsed = InputScript::parse(script);
    for (const ScriptStep& step : parsed.steps) {
        Glib::signal_timeout().connect_once(
            sigc::track_object([&window, step] { perform(step.verb, step.argument, window); }, window),
            scriptMilliseconds(step.delay));
    }
    // The application stays up until the steps' effects have had a second after the last
    // deadline, even when its window closes on the way.
    const Glib::RefPtr<Gtk::Application> application = window.get_application();
    if (!application) return;
    application->hold();
    Glib::signal_timeout().connect_once(
        [application] {
            debugDriverLog().notice("Input script ended");
            application->release();
        },
        scriptMilliseconds(parsed.endDelay + kEndGrace));
}

void DebugDriver::perform(std::string_view verb, std::string_view argument, Gtk::Window& window) {
    const auto known = fromRaw<ScriptVerb>(verb);
    if (!known) return;
    switch (*known) {
        case ScriptVerb::key:
            if (const auto key = scriptKey(argument)) typeScriptKey(window, *key);
            return;
        case ScriptVerb::release:
            releaseScriptModifiers(window);
            return;
        case ScriptVerb::text:
            for (const ScriptKey& key : scriptTextKeys(argument)) typeScriptKey(window, key);
            return;
        case ScriptVerb::click:
        case ScriptVerb::doubleclick:
            if (const auto point = scriptTargetPoint(argument)) {
                moveScriptPointer(window, *point);
                for (int press = 0; press < (*known == ScriptVerb::click ? 1 : 2); ++press) {
                    pressScriptButton(window, true);
                    pressScriptButton(window, false);
                }
            }
            return;
        case ScriptVerb::rightclick:
            rightClickScriptPoint(window, argument);
            return;
        case ScriptVerb::press:
        case ScriptVerb::lift:
            if (const auto point = scriptTargetPoint(argument)) {
                moveScriptPointer(window, *point);
                pressScriptButton(window, *known == ScriptVerb::press);
            }
            return;
        case ScriptVerb::hover:
            if (const auto point = scriptTargetPoint(argument)) moveScriptPointer(window, *point);
            return;
        case ScriptVerb::resize:
            if (const auto size = resizeArgument(argument)) resizeScriptWindow(window, *size);
            return;
        case ScriptVerb::sweep:
            if (const auto sweep = ResizeSweep::parse(argument)) runResizeSweep(window, *sweep);
            return;
        case ScriptVerb::drag:
            if (const auto path = scriptDragPath(argument)) {
                moveScriptPointer(window, path->front());
                pressScriptButton(window, true);
                for (std::size_t move = 1; move < path->size(); ++move) moveScriptPointer(window, (*path)[move]);
                pressScriptButton(window, false);
            }
            return;
        case ScriptVerb::activate:
            activateScriptWindow(window, argument);
            return;
        case ScriptVerb::dump:
            writeScriptDump(argument, window, session.lock().get());
            return;
        case ScriptVerb::pane:
            if (const auto pane = ThreadPane::currentPane()) {
                const auto held = session.lock();
                performPaneStep(argument, *pane, held.get(),
                                [pane](const std::string& mode) { attachmentActions(pane).showcase(mode); });
            }
            return;
        case ScriptVerb::swipe:
            playSwipeScript(argument, window);
            return;
        case ScriptVerb::compose:
            if (const auto held = session.lock()) {
                // The keys the composer's own do not hold drive its writing help and dictation.
                if (const auto further = composeStep(argument, *held, diagnosticsFolder())) {
                    if (const auto composer = held->composer.get()) writingHelpStep(further->key, further->value, *composer);
                }
            }
            return;
        case ScriptVerb::todo:
            if (const auto held = session.lock()) todoStep(argument, *held);
            return;
        case ScriptVerb::search:
            // The list and the search bar change without their transitions, as the steps after expect.
            if (const auto held = session.lock()) {
                const SearchListView list = searchListView(window);
                withoutAnimation([&] { runSearchVerb(argument, *held, list); });
            }
            return;
        case ScriptVerb::fake:
            applyFakeStep(session, argument);
            return;
        case ScriptVerb::well:
            if (const auto held = session.lock()) performWellStep(argument, *held, SidebarDrop::shared().shownTarget);
            return;
        case ScriptVerb::account:
            if (const auto held = session.lock()) held->runAccountScript(argument);
            return;
        case ScriptVerb::settings:
            // The settings window opens at once, without its slide, as the steps after it expect.
            if (const auto held = session.lock()) withoutAnimation([&] { (void)performSessionStep(verb, argument, *held); });
            return;
        case ScriptVerb::labels:
            // The labels' trays open and close at once, as the steps after them expect.
            if (const auto held = session.lock()) withoutAnimation([&] { held->runLabelScript(argument); });
            return;
        case ScriptVerb::menu:
            openScriptRowMenu(window, argument);
            return;
        case ScriptVerb::flash:
            writeScrollersFile(window);
            return;
        case ScriptVerb::settingsscroll:
            scrollScriptSettings(window, argument);
            return;
        case ScriptVerb::scroll:
            scrollScriptList(window, argument);
            return;
        case ScriptVerb::walk:
            writeLayoutWalk(window, argument);
            return;
        case ScriptVerb::icon:
        case ScriptVerb::update:
        case ScriptVerb::sim:
        case ScriptVerb::archiveall:
        case ScriptVerb::act:
        case ScriptVerb::tour:
        case ScriptVerb::drop:
            if (const auto held = session.lock()) (void)performSessionStep(verb, argument, *held);
            return;
    }
}

void playSwipeScript(std::string_view argument, Gtk::Window& window) {
    // The swipe left held on a row lives as long as the process.
    static SwipeScript heldSwipeScript;
    auto* content = MainWindow::of(window);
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
