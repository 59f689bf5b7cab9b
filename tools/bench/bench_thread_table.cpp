// What the thread list's table costs in the window: a new layout (another query) applied, a
// one-row departure applied, each at 50,000 threads and at 500 (the reference, same run), medians
// of 21 rounds; then the whole 50,000-thread list scrolled at 3,000 points a second, one step per
// frame, with each frame's work from the step to the end of its paint (an upper bound of the
// table's own: the toolkit's drawing is in it) and the rows made per frame against the rows newly
// exposed. Bounds: new layout under 5 ms and departure under 2 ms at 50,000, each within 1.5x of
// 500; p99 frame work under 4 ms; never more rows made than exposed. The whole list takes about a
// quarter of an hour at that speed: an argument limits the scroll to that many points. Needs a display; run by hand
// from the build folder through tools/xvfb/run_under_xvfb with a release build. The exit status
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

// Three stacks and the later section sharing `count` threads, two minutes apart.
// `departed` threads fewer in the first section.
std::vector<ThreadSection> tableBenchSections(ThreadSlice::Index count, ThreadSummary::Date now,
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
                [now](ThreadSlice::Index i) {
                    ThreadSummary thread;
                    thread.id = {"a", std::to_string(i)};
                    thread.subject = "Thread " + std::to_string(i);
                    thread.lastDate = now - i * std::chrono::minutes(2);
                    return thread;
                })});
    }
    return made;
}

struct TableBenchFigures {
    double newLayout = 0;
    double departure = 0;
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
            const ThreadListLayout full(tableBenchSections(count, now_), {}, ThreadListLayout::Footer::end(), now_,
                                        calendar_);
            model_->layout.set(full);
            const auto start = TableBenchClock::now();
            view_->controller().apply(++version_, std::nullopt, {}, false);
            newLayouts.push_back(tableBenchMs(TableBenchClock::now() - start));
            iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });

            const auto fewer = tableBenchSections(count, now_, 1);
            model_->layout.set(ThreadListLayout(fewer, {}, ThreadListLayout::Footer::end(), now_, calendar_));
            const ThreadListLayout::Row departing = *full.firstThreadRow();
            model_->listChange.set(ListChange{.version = version_ + 1, .removed = {departing}, .action = ThreadAction::archive()});
            const auto departureStart = TableBenchClock::now();
            view_->controller().apply(++version_, std::nullopt, {}, false);
            departures.push_back(tableBenchMs(TableBenchClock::now() - departureStart));
            iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
        }
        return {tableBenchMedian(newLayouts), tableBenchMedian(departures)};
    }

    // Scrolls the whole list at 3,000 points a second; returns the p99 frame work and whether rows
    // made per frame stayed within the rows exposed.
    std::pair<double, bool> scroll(double span) {
        auto adjustment = view_->scroller().get_vadjustment();
        adjustment->set_value(0);
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
        auto* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_.gobj()));
        std::vector<double> frames;
        bool withinExposed = true;
        std::int64_t extra = 0;
        TableBenchClock::time_point stepped{};
        std::int64_t madeBefore = 0;
        double exposed = 0;
        bool done = false;
        const double step = 3000.0 / 60.0;
        std::function<void()> afterPaint = [&] {
            if (stepped == TableBenchClock::time_point{}) return;
            frames.push_back(tableBenchMs(TableBenchClock::now() - stepped));
            const std::int64_t made = threadTableRowsMade() - madeBefore;
            // A row newly exposed by a step of `step` points: at most that many rows of the
            // smallest height, plus one partly shown.
            if (static_cast<double>(made) > exposed) {
                withinExposed = false;
                extra += made - static_cast<std::int64_t>(exposed);
            }
            stepped = {};
        };
        const auto handler = g_signal_connect_swapped(
            clock, "after-paint", G_CALLBACK(+[](std::function<void()>* call) { (*call)(); }), &afterPaint);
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
            return true;
        });
        (void)tick;
        const auto started = TableBenchClock::now();
        while (!done && TableBenchClock::now() - started < std::chrono::minutes(20)) g_main_context_iteration(nullptr, TRUE);
        g_signal_handler_disconnect(clock, handler);
        std::sort(frames.begin(), frames.end());
        const double p99 = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
        std::printf("scrolled %zu frames, rows made beyond those exposed: %lld\n", frames.size(),
                    static_cast<long long>(extra));
        return {p99, withinExposed};
    }

    void showFull(ThreadSlice::Index count) {
        ThreadQuery query;
        query.spaceID = "scroll";
        model_->query.set(query);
        model_->listChange.set(std::nullopt);
        model_->layout.set(ThreadListLayout(tableBenchSections(count, now_), {}, ThreadListLayout::Footer::end(), now_,
                                            calendar_));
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
};

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
    using namespace velmo;
    initGtkForTests();
    const double span = argc > 1 ? std::stod(argv[1]) : 1e12;
    TableBench bench;
    const auto small = bench.measure(500);
    const auto large = bench.measure(50'000);
    std::printf("new layout: %.3f ms at 50,000 threads, %.3f ms at 500\n", large.newLayout, small.newLayout);
    std::printf("one-row departure: %.3f ms at 50,000 threads, %.3f ms at 500\n", large.departure, small.departure);
    std::fflush(stdout);
    bench.showFull(50'000);
    const auto [p99, withinExposed] = bench.scroll(span);
    std::printf("scroll at 3,000 pt/s: p99 frame work %.3f ms; rows made within rows exposed: %s\n", p99,
                withinExposed ? "yes" : "no");
    const bool held = large.newLayout < 5 && large.departure < 2 && large.newLayout <= 1.5 * small.newLayout + 0.05 &&
                      large.departure <= 1.5 * small.departure + 0.05 && p99 < 4 && withinExposed;
    return held ? 0 : 1;
}
