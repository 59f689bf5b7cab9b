#include "app/debug/debug_driver.hpp"

#include <glib.h>

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <cmath>
#include <memory>

#include "app/debug/debug_dumps.hpp"
#include "app/debug/layout_walk.hpp"
#include "app/debug/menu_steps.hpp"
#include "app/debug/script_input.hpp"
#include "app/debug/window_steps.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/weak_widget.hpp"
#include "app/reading/attachment_desktop.hpp"
#include "app/reading/thread_pane.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_swipes.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"
#include "platform/process/process_times.hpp"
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

// The process's log lines from the first script's start on. Never destroyed: other threads may
// still log while the process exits. The sink's registration is held beside it, where the leak
// checker sees it reachable.
RecordingLogSink& scriptLogRecord() {
    struct Record {
        RecordingLogSink sink;
        ScopedLogSink registration{sink};
    };
    static auto* const record = new Record;
    return record->sink;
}

// The content size the last "resize" step asked of a window, which "until:settled" waits for.
constexpr const char* kAskedSizeKey = "velmo-script-asked-size";

void rememberAskedSize(Gtk::Window& window, Size size) {
    g_object_set_data_full(G_OBJECT(window.gobj()), kAskedSizeKey, new Size(size),
                           +[](gpointer data) { delete static_cast<Size*>(data); });
}

bool hasAskedSize(GtkWindow* window) {
    const auto* asked = static_cast<const Size*>(g_object_get_data(G_OBJECT(window), kAskedSizeKey));
    GtkWidget* content = gtk_window_get_child(window);
    if (asked == nullptr || content == nullptr) return true;
    return std::lround(gtk_widget_get_width(content)) == std::lround(asked->width) &&
           std::lround(gtk_widget_get_height(content)) == std::lround(asked->height);
}

// Hands every shown window to `sample`; whether each has the content size last asked of it.
template <class Sample>
bool sampleShownWindows(Sample&& sample) {
    bool sized = true;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint index = 0; index < g_list_model_get_n_items(toplevels); ++index) {
        auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, index));
        if (gtk_widget_get_mapped(GTK_WIDGET(window))) {
            sample(GTK_WIDGET(window));
            sized = sized && hasAskedSize(window);
        }
        g_object_unref(window);
    }
    return sized;
}

// What "until:settled" samples: the frames every shown window has drawn, plus their count, and
// whether each has its asked size. Popovers draw on their parent's frame clock.
std::pair<std::uint64_t, bool> framesSample() {
    std::uint64_t frames = 0;
    const bool sized = sampleShownWindows([&frames](GtkWidget* window) {
        ++frames;
        if (GdkFrameClock* clock = gtk_widget_get_frame_clock(window)) {
            frames += static_cast<std::uint64_t>(gdk_frame_clock_get_frame_counter(clock));
        }
    });
    return {frames, sized};
}

// Whether a message logged at or after the mark `since` holds `text`.
bool loggedSince(std::size_t since, std::string_view text) {
    return std::ranges::any_of(scriptLogRecord().messagesFrom(since),
                               [text](const std::string& message) { return message.find(text) != std::string::npos; });
}

bool dumpHoldsLine(const ScriptCondition& condition, Gtk::Window& window) {
    const auto held = DebugDriver::session.lock();
    if (!held) return false;
    const auto lines = scriptDumpLines(condition.dump, window, *held);
    return lines && std::ranges::any_of(*lines, [&](const std::string& line) { return line.starts_with(condition.text); });
}

// A hash of the place and size of `widget` and every shown widget inside it, in its window.
void hashLayout(GtkWidget* widget, GtkWidget* window, std::uint64_t& hash) {
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ULL; };
    graphene_rect_t bounds;
    if (gtk_widget_compute_bounds(widget, window, &bounds)) {
        for (const float value : {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height}) {
            mix(static_cast<std::uint64_t>(std::lround(value * 4)));
        }
    }
    mix(G_OBJECT_TYPE(widget));
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (gtk_widget_get_mapped(child)) hashLayout(child, window, hash);
    }
    mix(0);  // the end of the children, so a moved subtree hashes apart
}

// What "until:laidout" samples: the layout of every shown window, and whether each has its asked size.
std::pair<std::uint64_t, bool> layoutSample() {
    std::uint64_t hash = 14695981039346656037ULL;
    const bool sized = sampleShownWindows([&hash](GtkWidget* window) { hashLayout(window, window, hash); });
    return {hash, sized};
}

// One script under way: its steps, the window they go to, and the log mark of the step last begun.
struct ScriptRun {
    ScriptRun(InputScript parsed, Gtk::Window& shown, Glib::RefPtr<Gtk::Application> held)
        : script(std::move(parsed)), window(GTK_WIDGET(shown.gobj())), application(std::move(held)) {}

    InputScript script;
    WeakWidget window;
    Glib::RefPtr<Gtk::Application> application;
    std::size_t logMark = 0;
    bool ended = false;
};

void endScriptRun(const std::shared_ptr<ScriptRun>& run) {
    if (run->ended) return;
    run->ended = true;
    debugDriverLog().notice("Input script ended");
    if (run->application) run->application->release();
}

void playScriptFrom(const std::shared_ptr<ScriptRun>& run, std::size_t first, double origin);

// Polls the condition of the "until" step `index` until it holds, then plays the steps after it
// from that moment; past the deadline, or once the window has gone, the run ends with a line why.
void awaitScriptCondition(const std::shared_ptr<ScriptRun>& run, std::size_t index) {
    const ScriptStep& step = run->script.steps[index];
    const auto condition = ScriptCondition::parse(step.argument);
    if (!condition) {
        debugDriverLog().error("Input script stopped: until:%{public}s names no condition", step.argument);
        endScriptRun(run);
        return;
    }
    const double deadline = monotonicSeconds() + ScriptCondition::kDeadline;
    const std::size_t since = run->logMark;
    auto watch = std::make_shared<SettleWatch>();
    Glib::signal_timeout().connect(
        [run, index, condition = *condition, deadline, since, watch] {
            if (run->ended) return false;
            if (!run->window.get()) {
                debugDriverLog().error("Input script stopped: its window went while it waited");
                endScriptRun(run);
                return false;
            }
            const double now = monotonicSeconds();
            bool holds = false;
            switch (condition.kind) {
                case ScriptCondition::Kind::log:
                    holds = loggedSince(since, condition.text);
                    break;
                case ScriptCondition::Kind::dump:
                    holds = dumpHoldsLine(condition, *Glib::wrap(GTK_WINDOW(run->window.get().get())));
                    break;
                case ScriptCondition::Kind::settled: {
                    const auto [frames, sized] = framesSample();
                    holds = watch->observe(now, frames, sized);
                    break;
                }
                case ScriptCondition::Kind::laidout: {
                    const auto [layout, sized] = layoutSample();
                    holds = watch->observe(now, layout, sized);
                    break;
                }
            }
            if (holds) {
                // How long each condition took is what a slow scripted run is read by.
                debugDriverLog().info("Input script: until:%{public}s held after %.2f s", run->script.steps[index].argument,
                                      now - (deadline - ScriptCondition::kDeadline));
                playScriptFrom(run, index + 1, run->script.steps[index].delay);
                return false;
            }
            if (now >= deadline) {
                const char* why = "";
                if (condition.kind == ScriptCondition::Kind::settled || condition.kind == ScriptCondition::Kind::laidout) {
                    why = framesSample().second ? " (a window kept changing)" : " (a window is short of its asked size)";
                }
                debugDriverLog().error("Input script stopped: until:%{public}s did not hold within %.0f s%{public}s",
                                       run->script.steps[index].argument, ScriptCondition::kDeadline, why);
                endScriptRun(run);
                return false;
            }
            return true;
        },
        scriptMilliseconds(ScriptCondition::kPollInterval));
}

// Schedules the steps from `first` on at their deadlines counted from now as from `origin`, up to
// and with the next "until" step, or else the run's end.
void playScriptFrom(const std::shared_ptr<ScriptRun>& run, std::size_t first, double origin) {
    const std::vector<ScriptStep>& steps = run->script.steps;
    for (std::size_t index = first; index < steps.size(); ++index) {
        const ScriptStep& step = steps[index];
        const unsigned at = scriptMilliseconds(step.delay - origin);
        if (step.verb == "until") {
            Glib::signal_timeout().connect_once([run, index] { awaitScriptCondition(run, index); }, at);
            return;
        }
        Glib::signal_timeout().connect_once(
            [run, index] {
                const auto held = run->window.get();
                if (run->ended || !held) return;
                run->logMark = scriptLogRecord().count();
                const ScriptStep& current = run->script.steps[index];
                DebugDriver::perform(current.verb, current.argument, *Glib::wrap(GTK_WINDOW(held.get())));
            },
            at);
    }
    // The application stays up until the steps' effects have had a second after the last
    // deadline, even when its window closes on the way.
    Glib::signal_timeout().connect_once([run] { endScriptRun(run); },
                                        scriptMilliseconds(run->script.endDelay - origin + DebugDriver::kEndGrace));
}

}  // namespace

void DebugDriver::start(Gtk::Application& application, std::string script) {
    (void)scriptLogRecord();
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
    // A focused text's cursor fades in and out for seconds, a frame each time, which no
    // "until:settled" could wait out; a scripted run reads what is laid out, never the cursor.
    if (const auto settings = Gtk::Settings::get_default()) settings->property_gtk_cursor_blink() = false;
    const Glib::RefPtr<Gtk::Application> application = window.get_application();
    if (application) application->hold();
    auto played = std::make_shared<ScriptRun>(InputScript::parse(script), window, application);
    playScriptFrom(played, 0, 0);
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
            if (const auto size = resizeArgument(argument)) {
                if (resizeScriptWindow(window, *size)) rememberAskedSize(window, *size);
            }
            return;
        case ScriptVerb::sweep:
            if (const auto sweep = ResizeSweep::parse(argument)) {
                // The sweep waits for each of its widths' paints itself, and leaves the window
                // where its last width and the height it kept lay it out.
                g_object_set_data(G_OBJECT(window.gobj()), kAskedSizeKey, nullptr);
                runResizeSweep(window, *sweep);
            }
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
