// What the thread list's table costs in the window: a new layout (another query, other threads in
// every row) applied, and a one-row departure applied, each at 50,000 threads and at 500 (the
// reference, same run), median and p99 of 21 rounds; then the list scrolled at 3,000 points a second,
// one step per frame, at 500 and at 50,000 threads. For each frame: the table's work (from the step
// to the end of the frame's layout, where the list binds, lays out and draws its rows), the whole
// frame with the toolkit's painting, and the rows drawn against the rows the step newly exposed.
// Bounds: new layout under 5 ms and departure under 2 ms at 50,000, each within 1.5x of 500; p99
// table work a frame under 4 ms; never more rows drawn in a frame than it exposed. The whole list
// takes about a quarter of an hour at that speed: an argument limits the scroll to that many
// points. Needs a display; run by hand from a release build folder through
// tools/xvfb/run_under_xvfb on a quiet machine (timings of a loaded one spread far). The exit status
// says whether the bounds held.
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"

namespace velmo {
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

// Three stacks and the later section sharing `count` threads, two minutes apart, `departed` threads
// fewer in the first section. Each `listing` names its threads afresh, so that a new layout shows
// other threads in every row, as another query would.
std::vector<ThreadSection> tableBenchSections(ThreadSlice::Index count, ThreadSummary::Date now, int listing,
                                              ThreadSlice::Index departed = 0) {
    std::vector<ThreadSection> made;
    const ThreadSection::ID ids[] = {ThreadSection::ID::stack(StackKind::mustSee), ThreadSection::ID::stack(StackKind::fyi),
                                     ThreadSection::ID::stack(StackKind::low), ThreadSection::ID::later()};
    const ThreadSlice::Index each = count / 4;
    for (const auto& id : ids) {
        made.push_back(ThreadSection{
            id, "Section",
            ThreadSlice(
                made.empty() ? each - departed : each, [now](ThreadSlice::Index i) { return now - i * std::chrono::minutes(2); },
                [now, listing](ThreadSlice::Index i) {
                    ThreadSummary thread;
                    thread.id = {"a", std::to_string(listing) + "-" + std::to_string(i)};
                    thread.subject = "Listing " + std::to_string(listing) + ", thread " + std::to_string(i);
                    thread.lastDate = now - i * std::chrono::minutes(2);
                    return thread;
                })});
    }
    return made;
}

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
        window_.set_child(*view_);
        window_.present();
    }
    ~TableBench() {
        window_.unset_child();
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
            model_->listChange.set(std::nullopt);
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
            model_->listChange.set(ListChange{.version = version_ + 1, .removed = {departing}, .action = ThreadAction::archive()});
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
        TableBenchClock::time_point stepped{};
        TableBenchClock::time_point laidOut{};
        std::int64_t madeBefore = 0;
        double exposed = 0;
        bool done = false;
        const double step = 3000.0 / 60.0;
        std::function<void()> afterPaint = [&] {
            if (stepped == TableBenchClock::time_point{}) return;
            frames.push_back(tableBenchMs(TableBenchClock::now() - stepped));
            if (laidOut > stepped) works.push_back(tableBenchMs(laidOut - stepped));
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
        const auto tick = view_->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
            const double next = adjustment->get_value() + step;
            if (next >= std::min(span, adjustment->get_upper() - adjustment->get_page_size())) {
                done = true;
                return false;
            }
            madeBefore = threadTableRowsMade();
            exposed = step / ThreadTableController::kDateHeaderHeight + 1;
            stepped = TableBenchClock::now();
            adjustment->set_value(next);
            steps.push_back(tableBenchMs(TableBenchClock::now() - stepped));
            return true;
        });
        (void)tick;
        const auto started = TableBenchClock::now();
        while (!done && TableBenchClock::now() - started < std::chrono::minutes(20)) g_main_context_iteration(nullptr, TRUE);
        g_signal_handler_disconnect(clock, handler);
        g_signal_handler_disconnect(clock, layoutHandler);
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
        model_->listChange.set(std::nullopt);
        model_->layout.set(ThreadListLayout(tableBenchSections(count, now_, ++listing_), {},
                                            ThreadListLayout::Footer::end(), now_, calendar_));
        view_->controller().apply(++version_, std::nullopt, {}, false);
    }

private:
    const Calendar calendar_ = *Calendar::gregorian("America/New_York", "en_US");
    const ThreadSummary::Date now_ = *calendar_.dateFrom({2026, 11, 2, 12, 0, 0});
    asio::io_context context_;
    std::shared_ptr<InboxModel> model_;
    std::unique_ptr<ThreadTableView> view_;
    Gtk::Window window_;
    int version_ = 0;
    int listing_ = 0;
};

void printTableBenchScroll(const char* size, const TableBenchScroll& figures) {
    std::printf("scroll at 3,000 pt/s, %s threads: %zu frames; table work a frame (step to end of layout) median "
                "%.3f ms, p99 %.3f ms; p99 step %.3f ms; whole frame with the toolkit's painting median %.3f ms, p99 "
                "%.3f ms; rows drawn %lld, at most %lld in a frame, beyond those newly exposed %lld\n",
                size, figures.frames, figures.workMedian, figures.workP99, figures.stepP99, figures.frameMedian,
                figures.frameP99,
                static_cast<long long>(figures.rowsMade), static_cast<long long>(figures.mostRowsInAFrame),
                static_cast<long long>(figures.rowsBeyondExposed));
}

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
    using namespace velmo;
    initGtkForTests();
    const double span = argc > 1 ? std::stod(argv[1]) : 1e12;
    TableBench bench;
    const auto small = bench.measure(500);
    const auto large = bench.measure(50'000);
    std::printf("new layout: median %.3f ms, p99 %.3f ms at 50,000 threads; median %.3f ms, p99 %.3f ms at 500\n",
                large.newLayout, large.newLayoutP99, small.newLayout, small.newLayoutP99);
    std::printf("one-row departure: median %.3f ms, p99 %.3f ms at 50,000 threads; median %.3f ms, p99 %.3f ms at 500\n",
                large.departure, large.departureP99, small.departure, small.departureP99);
    std::fflush(stdout);
    bench.showFull(500);
    const auto smallScroll = bench.scroll(span);
    printTableBenchScroll("500", smallScroll);
    std::fflush(stdout);
    bench.showFull(50'000);
    const auto largeScroll = bench.scroll(span);
    printTableBenchScroll("50,000", largeScroll);
    const bool held = large.newLayout < 5 && large.departure < 2 && large.newLayout <= 1.5 * small.newLayout + 0.05 &&
                      large.departure <= 1.5 * small.departure + 0.05 && largeScroll.workP99 < 4 &&
                      largeScroll.rowsBeyondExposed == 0 && smallScroll.rowsBeyondExposed == 0;
    std::printf("bounds %s\n", held ? "held" : "NOT held");
    return held ? 0 : 1;
}
