// What the thread list's table costs in the window: a new layout (another query, other threads in
// every row) applied, and a one-row departure applied, each at 50,000 threads and at 500 (the
// reference, same run), median and p99 of 21 rounds; then the list scrolled at 3,000 points a second,
// one step per frame, at 500 and at 50,000 threads. For each frame: the work from the step to the end
// of the frame's layout, split into the update step, the window's layout and the table drawing its
// rows; the table's own work within it (the step, the list's measure and allocation, where it binds
// and places its rows, and the rows drawn), without the window's own part of a layout (on X11 several
// round trips to the display server); the whole frame with the toolkit's painting; and the rows
// drawn against the rows the step newly exposed. Bounds: new layout under 5 ms and departure under
// 2 ms at 50,000, each within 1.5x of 500; p99 of the table's own work a frame under 4 ms; never
// more rows drawn in a frame than it exposed. The whole list
// takes about a quarter of an hour at that speed: --scroll-rows=N limits the scroll to the first N
// rows. Needs a display; run by hand from a release build folder through
// tools/xvfb/run_under_xvfb on a quiet machine (timings of a loaded one spread far). The exit status
// says whether the bounds held.
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo::bench_thread_table {
namespace {

using TableBenchClock = std::chrono::steady_clock;
constexpr int kTableBenchRounds = 21;

double tableBenchMs(TableBenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double tableBenchMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double tableBenchP99(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() * 99 / 100];
}

// Three stacks and the later section sharing `count` threads, two minutes apart, the first
// `departed` threads of the first section gone. Each `listing` names its threads afresh, so that a new layout shows
// other threads in every row, as another query would.
std::vector<ThreadSection> tableBenchSections(ThreadSlice::Index count, ThreadSummary::Date now, int listing,
                                              ThreadSlice::Index departed = 0) {
    std::vector<ThreadSection> made;
    const ThreadSection::ID ids[] = {ThreadSection::ID::stack(StackKind::mustSee), ThreadSection::ID::stack(StackKind::fyi),
                                     ThreadSection::ID::stack(StackKind::low), ThreadSection::ID::later()};
    const ThreadSlice::Index each = count / 4;
    for (const auto& id : ids) {
        // The threads that stay keep their names and move up past the departed ones.
        const ThreadSlice::Index skipped = made.empty() ? departed : 0;
        const std::string prefix = std::to_string(listing) + "-" + std::to_string(made.size()) + "-";
        made.push_back(ThreadSection{
            id, "Section",
            ThreadSlice(
                each - skipped, [now, skipped](ThreadSlice::Index i) { return now - (i + skipped) * std::chrono::minutes(2); },
                [now, listing, skipped, prefix](ThreadSlice::Index at) {
                    const ThreadSlice::Index i = at + skipped;
                    ThreadSummary thread;
                    thread.id = {"a", prefix + std::to_string(i)};
                    thread.subject = "Listing " + std::to_string(listing) + ", thread " + std::to_string(i);
                    thread.lastDate = now - i * std::chrono::minutes(2);
                    return thread;
                })});
    }
    return made;
}

// Holds the table in the window and times the table's own share of the window's layout: measuring
// and allocating the list (which binds, measures and places the rows it holds). The window's own
// part of a layout (on X11, asking the server for the monitor's work area each time) stays outside.
class TableBenchFrame final : public Gtk::Widget {
public:
    explicit TableBenchFrame(Gtk::Widget& child) : child_(child) { child_.set_parent(*this); }
    ~TableBenchFrame() override { child_.unparent(); }

    // Time spent in the table's measure and allocation since the last call.
    TableBenchClock::duration takeSpent() { return std::exchange(spent_, TableBenchClock::duration{}); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return child_.get_request_mode(); }
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        const auto start = TableBenchClock::now();
        child_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
        spent_ += TableBenchClock::now() - start;
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        const auto start = TableBenchClock::now();
        child_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
        spent_ += TableBenchClock::now() - start;
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override { snapshot_child(child_, snapshot); }

private:
    Gtk::Widget& child_;
    mutable TableBenchClock::duration spent_{};
};

struct TableBenchFigures {
    double newLayout = 0;
    double newLayoutP99 = 0;
    double departure = 0;
    double departureP99 = 0;
};

struct TableBenchScroll {
    std::size_t frames = 0;
    double frameP99 = 0;  // from the step to the end of the frame's paint
    double workP99 = 0;   // from the step to the end of the frame's layout: the table's own work
    double workMedian = 0;
    double frameMedian = 0;
    double stepP99 = 0;   // the step itself: the list's and the table's handlers of the move
    // The work split at the frame's phases, p99 of each: the update step after the move (other
    // ticks), the toolkit's layout of the window (the list allocating its rows), and the table's
    // drawing of the rows the layout put on screen.
    double updateP99 = 0;
    double updateMedian = 0;
    double toolkitLayoutP99 = 0;
    double toolkitLayoutMedian = 0;
    double rowsDrawnP99 = 0;
    // The table's own work a frame: the step, its measure and allocation in the window's layout,
    // and its drawing of the rows that layout put on screen.
    double ownMedian = 0;
    double ownP99 = 0;
    std::int64_t rowsMade = 0;
    std::int64_t mostRowsInAFrame = 0;
    std::int64_t rowsBeyondExposed = 0;
};

class TableBench {
public:
    TableBench() {
        model_ = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = calendar_,
            .locale = *Locale::named("en_US"),
            .clock = [now = now_] { return now; },
            .actionClock = [now = now_] { return now; },
            .mainExecutor = context_.get_executor(),
        });
        ThreadTableController::Environment environment;
        environment.mainExecutor = context_.get_executor();
        environment.sleep = systemSleep();
        environment.markRowsLoaded = [](std::int64_t) {};
        environment.markShown = [] {};
        view_ = std::make_unique<ThreadTableView>(model_, environment);
        window_.set_default_size(480, 900);
        frame_ = std::make_unique<TableBenchFrame>(*view_);
        window_.set_child(*frame_);
        window_.present();
    }
    ~TableBench() {
        window_.unset_child();
        frame_.reset();
        view_.reset();
        model_.reset();
    }

    // Applies layouts of `count` threads: each round a new query, then a departure of one row.
    TableBenchFigures measure(ThreadSlice::Index count) {
        std::vector<double> newLayouts;
        std::vector<double> departures;
        for (int round = 0; round < kTableBenchRounds; ++round) {
            ThreadQuery query;
            query.spaceID = "space-" + std::to_string(count) + "-" + std::to_string(round);
            model_->query.set(query);
            model_->triageModel.listChange.set(std::nullopt);
            ++listing_;
            const ThreadListLayout full(tableBenchSections(count, now_, listing_), {}, ThreadListLayout::Footer::end(),
                                        now_, calendar_);
            model_->layout.set(full);
            const auto start = TableBenchClock::now();
            view_->controller().apply(++version_, std::nullopt, {}, false);
            newLayouts.push_back(tableBenchMs(TableBenchClock::now() - start));
            iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });

            const auto fewer = tableBenchSections(count, now_, listing_, 1);
            model_->layout.set(ThreadListLayout(fewer, {}, ThreadListLayout::Footer::end(), now_, calendar_));
            const ThreadListLayout::Row departing = *full.firstThreadRow();
            model_->triageModel.listChange.set(ListChange{.version = version_ + 1, .removed = {departing}, .action = ThreadAction::archive()});
            const auto departureStart = TableBenchClock::now();
            view_->controller().apply(++version_, std::nullopt, {}, false);
            departures.push_back(tableBenchMs(TableBenchClock::now() - departureStart));
            iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
        }
        return {tableBenchMedian(newLayouts), tableBenchP99(newLayouts), tableBenchMedian(departures),
                tableBenchP99(departures)};
    }

    // Scrolls the list at 3,000 points a second, one step a frame, for `span` points or to its end.
    TableBenchScroll scroll(double span) {
        auto adjustment = view_->scroller().get_vadjustment();
        adjustment->set_value(0);
        auto* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        // The list at the top is drawn before the first step: two frames painted after the move.
        const auto painted = gdk_frame_clock_get_frame_counter(clock);
        gtk_widget_queue_draw(GTK_WIDGET(window_.gobj()));
        iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= painted + 2; });
        std::vector<double> frames;
        std::vector<double> steps;
        std::vector<double> works;
        TableBenchScroll figures;
        std::vector<double> updates;
        std::vector<double> toolkitLayouts;
        std::vector<double> rowsDrawn;
        std::vector<double> owns;
        double stepMs = 0;
        TableBenchClock::time_point stepped{};
        TableBenchClock::time_point updated{};
        TableBenchClock::time_point toolkitLaidOut{};
        TableBenchClock::time_point laidOut{};
        std::int64_t madeBefore = 0;
        double exposed = 0;
        bool done = false;
        const double step = 3000.0 / 60.0;
        std::function<void()> afterPaint = [&] {
            if (stepped == TableBenchClock::time_point{}) return;
            frames.push_back(tableBenchMs(TableBenchClock::now() - stepped));
            if (laidOut > stepped) works.push_back(tableBenchMs(laidOut - stepped));
            if (laidOut > toolkitLaidOut && toolkitLaidOut > stepped) {
                owns.push_back(stepMs + tableBenchMs(frame_->takeSpent()) + tableBenchMs(laidOut - toolkitLaidOut));
            }
            if (updated > stepped && toolkitLaidOut > updated && laidOut > toolkitLaidOut) {
                updates.push_back(tableBenchMs(updated - stepped));
                toolkitLayouts.push_back(tableBenchMs(toolkitLaidOut - updated));
                rowsDrawn.push_back(tableBenchMs(laidOut - toolkitLaidOut));
            }
            const std::int64_t made = threadTableRowsMade() - madeBefore;
            figures.rowsMade += made;
            figures.mostRowsInAFrame = std::max(figures.mostRowsInAFrame, made);
            // A row newly exposed by a step of `step` points: at most that many rows of the
            // smallest height, plus one partly shown.
            if (static_cast<double>(made) > exposed) figures.rowsBeyondExposed += made - static_cast<std::int64_t>(exposed);
            stepped = {};
        };
        const auto handler = g_signal_connect_swapped(
            clock, "after-paint", G_CALLBACK(+[](std::function<void()>* call) { (*call)(); }), &afterPaint);
        // The last of the layout step's handlers: the list has bound, laid out and drawn its rows.
        std::function<void()> afterLayout = [&] { laidOut = TableBenchClock::now(); };
        const auto layoutHandler = g_signal_connect_data(
            clock, "layout", G_CALLBACK(+[](GdkFrameClock*, std::function<void()>* call) { (*call)(); }), &afterLayout,
            nullptr, G_CONNECT_AFTER);
        // The phases between: the update step ends before the layout step; the window's own layout
        // handler was connected when it was shown, so a plain handler connected now runs after it
        // and before the table's, which runs after all plain ones.
        std::function<void()> afterUpdate = [&] { updated = TableBenchClock::now(); };
        const auto updateHandler = g_signal_connect_data(
            clock, "update", G_CALLBACK(+[](GdkFrameClock*, std::function<void()>* call) { (*call)(); }), &afterUpdate,
            nullptr, G_CONNECT_AFTER);
        std::function<void()> afterToolkitLayout = [&] { toolkitLaidOut = TableBenchClock::now(); };
        const auto toolkitHandler = g_signal_connect_data(
            clock, "layout", G_CALLBACK(+[](GdkFrameClock*, std::function<void()>* call) { (*call)(); }),
            &afterToolkitLayout, nullptr, GConnectFlags{});
        const auto tick = view_->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
            const double next = adjustment->get_value() + step;
            if (next >= std::min(span, adjustment->get_upper() - adjustment->get_page_size())) {
                done = true;
                return false;
            }
            madeBefore = threadTableRowsMade();
            exposed = step / ThreadTableController::kDateHeaderHeight + 1;
            (void)frame_->takeSpent();
            stepped = TableBenchClock::now();
            adjustment->set_value(next);
            stepMs = tableBenchMs(TableBenchClock::now() - stepped);
            steps.push_back(stepMs);
            return true;
        });
        (void)tick;
        const auto started = TableBenchClock::now();
        while (!done && TableBenchClock::now() - started < std::chrono::minutes(20)) g_main_context_iteration(nullptr, TRUE);
        g_signal_handler_disconnect(clock, handler);
        g_signal_handler_disconnect(clock, layoutHandler);
        g_signal_handler_disconnect(clock, updateHandler);
        g_signal_handler_disconnect(clock, toolkitHandler);
        figures.updateP99 = tableBenchP99(updates);
        figures.updateMedian = updates.empty() ? 0 : tableBenchMedian(updates);
        figures.toolkitLayoutP99 = tableBenchP99(toolkitLayouts);
        figures.toolkitLayoutMedian = toolkitLayouts.empty() ? 0 : tableBenchMedian(toolkitLayouts);
        figures.rowsDrawnP99 = tableBenchP99(rowsDrawn);
        figures.ownP99 = tableBenchP99(owns);
        figures.ownMedian = owns.empty() ? 0 : tableBenchMedian(owns);
        figures.frames = frames.size();
        figures.workP99 = tableBenchP99(works);
        figures.workMedian = works.empty() ? 0 : tableBenchMedian(works);
        figures.frameMedian = frames.empty() ? 0 : tableBenchMedian(frames);
        figures.frameP99 = tableBenchP99(frames);
        figures.stepP99 = tableBenchP99(steps);
        return figures;
    }

    void showFull(ThreadSlice::Index count) {
        ThreadQuery query;
        query.spaceID = "scroll-" + std::to_string(count);
        model_->query.set(query);
        model_->triageModel.listChange.set(std::nullopt);
        model_->layout.set(ThreadListLayout(tableBenchSections(count, now_, ++listing_), {},
                                            ThreadListLayout::Footer::end(), now_, calendar_));
        view_->controller().apply(++version_, std::nullopt, {}, false);
    }

    // The points from the top to the given row of the list shown, or the whole list.
    double spanOf(std::optional<ThreadListLayout::Row> rows) {
        auto& controller = view_->controller();
        const auto count = controller.layout().count();
        return rows && *rows < count ? controller.topOfRow(*rows) : 1e12;
    }

private:
    const Calendar calendar_ = *Calendar::gregorian("America/New_York", "en_US");
    const ThreadSummary::Date now_ = *calendar_.dateFrom({2026, 11, 2, 12, 0, 0});
    asio::io_context context_;
    std::shared_ptr<InboxModel> model_;
    std::unique_ptr<ThreadTableView> view_;
    std::unique_ptr<TableBenchFrame> frame_;
    Gtk::Window window_;
    int version_ = 0;
    int listing_ = 0;
};

void printTableBenchScroll(const char* size, const TableBenchScroll& figures) {
    std::printf("scroll at 3,000 pt/s, %s threads: %zu frames; table work a frame (step to end of layout) median "
                "%.3f ms, p99 %.3f ms; p99 step %.3f ms; whole frame with the toolkit's painting median %.3f ms, p99 "
                "%.3f ms; rows drawn %lld, at most %lld in a frame, beyond those newly exposed %lld\n"
                "  the work split: update step median %.3f ms, p99 %.3f ms; the window's layout median %.3f ms, p99 %.3f ms, the "
                "table drawing rows p99 %.3f ms\n"
                "  the table's own work a frame (the step, its measure and allocation, its rows drawn) median %.3f ms, "
                "p99 %.3f ms\n",
                size, figures.frames, figures.workMedian, figures.workP99, figures.stepP99, figures.frameMedian,
                figures.frameP99,
                static_cast<long long>(figures.rowsMade), static_cast<long long>(figures.mostRowsInAFrame),
                static_cast<long long>(figures.rowsBeyondExposed), figures.updateMedian, figures.updateP99, figures.toolkitLayoutMedian,
                figures.toolkitLayoutP99, figures.rowsDrawnP99, figures.ownMedian, figures.ownP99);
}

}  // namespace

int benchMain(int argc, char** argv) {
    initGtkForTests();
    // --scroll-rows=N scrolls past the first N rows only, for quick rounds; the bounds name the whole list.
    std::optional<ThreadListLayout::Row> scrollRows;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string option = "--scroll-rows=";
        if (argument.starts_with(option)) {
            scrollRows = std::stoll(argument.substr(option.size()));
        } else {
            std::fprintf(stderr, "usage: %s [--scroll-rows=N]\n", argv[0]);
            return 2;
        }
    }
    TableBench bench;
    const auto small = bench.measure(500);
    const auto large = bench.measure(50'000);
    std::printf("new layout: median %.3f ms, p99 %.3f ms at 50,000 threads; median %.3f ms, p99 %.3f ms at 500\n",
                large.newLayout, large.newLayoutP99, small.newLayout, small.newLayoutP99);
    std::printf("one-row departure: median %.3f ms, p99 %.3f ms at 50,000 threads; median %.3f ms, p99 %.3f ms at 500\n",
                large.departure, large.departureP99, small.departure, small.departureP99);
    std::fflush(stdout);
    bench.showFull(500);
    const auto smallScroll = bench.scroll(bench.spanOf(scrollRows));
    printTableBenchScroll("500", smallScroll);
    std::fflush(stdout);
    bench.showFull(50'000);
    const auto largeScroll = bench.scroll(bench.spanOf(scrollRows));
    printTableBenchScroll("50,000", largeScroll);
    const bool held = large.newLayout < 5 && large.departure < 2 && large.newLayout <= 1.5 * small.newLayout + 0.05 &&
                      large.departure <= 1.5 * small.departure + 0.05 && largeScroll.ownP99 < 4 &&
                      largeScroll.rowsBeyondExposed == 0 && smallScroll.rowsBeyondExposed == 0;
    std::printf("bounds %s\n", held ? "held" : "NOT held");
    return held ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_thread_table", benchMain};

}  // namespace velmo::bench_thread_table
