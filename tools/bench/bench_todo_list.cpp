// What the to-do list costs in the window over 1,000 open to-dos (half linked to mail, with their
// threads' spaces and senders) and 200 done ones: opening To-dos from no to-do place to its first
// painted frame, median and p99 of 21 rounds; then the list scrolled from top to bottom at 3,000
// points a second, one step a frame, with each frame's own work: the step, the list's measure and
// allocation in the window's layout (where it binds and places its rows) and its drawing, without
// the window's own part of a layout, as the thread table's benchmark counts it. Bounds: opening
// under 50 ms median, the own work a frame under 4 ms at p99. Needs a display; run by hand from a
// release build folder through tools/xvfb/run_under_xvfb on a quiet machine. The exit status says
// whether the bounds held.
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/todos/todo_list_view.hpp"
#include "core/store/store.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo::bench_todo_list {
namespace {

using ListBenchClock = std::chrono::steady_clock;
// Also the test for the book's arrival in benchMain, which waits until exactly this many open
// to-dos are there.
constexpr int kListBenchOpen = 1'000;
constexpr int kListBenchDone = 200;
constexpr int kListBenchRounds = 21;

double listBenchMs(ListBenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its values by copy, so sorting leaves the caller's order alone. The index is rounded down:
// of 21 rounds, 0.5 picks index 10, the true median, and 0.99 gives 19.8 and picks index 19, the
// second slowest, so one outlier does not set the p99. An empty list yields 0, which a caller
// testing an upper bound has to rule out itself.
double listBenchAt(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Built at the first call and kept for the rest of the run, so the reference stays valid and both
// models get the same calendar.
const Calendar& listBenchCalendar() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin");
    return calendar;
}

std::vector<Todo> listBenchTodos() {
    std::vector<Todo> todos;
    for (int i = 0; i < kListBenchOpen; ++i) {
        std::optional<TodoThreadLink> link;
        // Even numbers are linked, and listBenchThreads walks the same even numbers; the two must
        // change together.
        if (i % 2 == 0) link = TodoThreadLink{"ann@example.com", "thread-" + std::to_string(i)};
        // Days stay within 2 to 28 March: a remainder of 0 by 28 means that i divides by 4 too,
        // and those have no day. With the clock fixed at 11 March, to-dos fall before, on and
        // after the current day.
        const std::optional<TodoDay> day =
            i % 4 == 0 ? std::nullopt : std::optional<TodoDay>(TodoDay{2026, 3, 1 + i % 28});
        todos.push_back(Todo::make("todo-" + std::to_string(i), "Call about item " + std::to_string(i), link,
                                   "Re: the order " + std::to_string(i), TodoWhen::make(day), Timestamp{1'000 + i}));
    }
    for (int i = 0; i < kListBenchDone; ++i) {
        todos.push_back(Todo::make("done-" + std::to_string(i), "Done " + std::to_string(i), std::nullopt, std::nullopt,
                                   TodoWhen::none(), Timestamp{i})
                            .completed(Timestamp{10'000 + i}));
    }
    return todos;
}

std::map<std::string, ThreadSummary> listBenchThreads() {
    std::map<std::string, ThreadSummary> threads;
    for (int i = 0; i < kListBenchOpen; i += 2) {
        ThreadSummary summary;
        summary.id = {"a1", "thread-" + std::to_string(i)};
        summary.subject = "Re: the order " + std::to_string(i);
        summary.participants = {{"Bob Stone", "bob" + std::to_string(i) + "@example.com"}};
        summary.isUnread = i % 3 == 0;
        summary.spaceIDs = {"s1", "s2", "s3"};
        threads.emplace("todo-" + std::to_string(i), std::move(summary));
    }
    return threads;
}

// Holds the list in the window and times its share of each frame: its measure, allocation and
// drawing.
class ListBenchFrame final : public Gtk::Widget {
public:
    // The child is borrowed, not owned. The destructor unparents it, so the frame has to be
    // destroyed while the child still lives.
    explicit ListBenchFrame(Gtk::Widget& child) : child_(child) { child_.set_parent(*this); }
    ~ListBenchFrame() override { child_.unparent(); }
    // Reads and zeroes the total in one step, so each call covers just the time since the call
    // before.
    ListBenchClock::duration takeSpent() { return std::exchange(spent_, ListBenchClock::duration{}); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return child_.get_request_mode(); }
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        const auto start = ListBenchClock::now();
        child_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
        spent_ += ListBenchClock::now() - start;
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        const auto start = ListBenchClock::now();
        child_.size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
        spent_ += ListBenchClock::now() - start;
    }
    // Times the recording of the child's render nodes; the renderer turns them into pixels after
    // this returns, outside the sum.
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        const auto start = ListBenchClock::now();
        snapshot_child(child_, snapshot);
        spent_ += ListBenchClock::now() - start;
    }

private:
    Gtk::Widget& child_;
    // Mutable because measuring is const in GTK and still adds its time here.
    mutable ListBenchClock::duration spent_{};
};

}  // namespace

int benchMain(int, char**) {
    initGtkForTests();
    ManualMainExecutor main;
    Store store = Store::inMemory();
    main.run(store.write([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle')");
        saveTodos(listBenchTodos(), db);
    }));
    // A fixed moment keeps the to-dos' days in the same relation to today on every run.
    const WallTime now = *listBenchCalendar().dateFrom({.year = 2026, .month = 3, .day = 11, .hour = 12, .minute = 0, .second = 0});
    auto inbox = InboxModel::make({.source = std::make_shared<ScriptedInboxSource>(),
                                   .calendar = listBenchCalendar(),
                                   .locale = *Locale::named("en_US"),
                                   .clock = [now] { return now; },
                                   .mainExecutor = main.executor()});
    auto list = TodoListModel::make(store, {.calendar = listBenchCalendar(),
                                            .locale = *Locale::named("en_US"),
                                            .clock = [now] { return now; },
                                            .makeID = [] { return std::string("bench"); },
                                            .mainExecutor = main.executor()});
    SidebarSnapshot sidebar;
    sidebar.accounts = {AccountSummary{.id = "a1", .email = "ann@example.com"}};
    inbox->applySidebarSnapshot(std::move(sidebar));
    inbox->attachTodos(list);
    // Runs what is queued on the manual executor first, then the GLib sources that are ready,
    // without blocking. Work that those sources post to the executor waits for the next turn.
    const auto turn = [&main] {
        main.runUntilIdle();
        while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    };
    const auto started = ListBenchClock::now();
    // The book is read asynchronously, so this polls both queues, for at most 60 seconds.
    while (list->book->open.size() != kListBenchOpen && ListBenchClock::now() - started < std::chrono::seconds(60)) {
        turn();
    }
    if (list->book->open.size() != kListBenchOpen) {
        std::fprintf(stderr, "the to-do book did not arrive\n");
        return 1;
    }
    // Set by hand, since the store was filled with an account and to-dos but no threads.
    list->threads.set(listBenchThreads());
    list->spaceNames = {{"s1", "Work"}, {"s2", "Travel"}, {"s3", "Receipts"}};

    Gtk::Window window;
    window.set_default_size(600, 900);
    auto view = std::make_unique<TodoListView>(inbox, false);
    auto frame = std::make_unique<ListBenchFrame>(*view);
    window.set_child(*frame);
    window.present();
    // A widget has a frame clock only once it is realized, so the clock is fetched after this
    // wait.
    iterateMainLoopUntil([&] { return view->get_mapped() && view->get_height() > 0; });
    auto* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));

    // Opening: from no to-do place to the first frame painted after To-dos shows.
    std::vector<double> opens;
    for (int round = 0; round < kListBenchRounds; ++round) {
        inbox->closeTodos();
        turn();
        // Lets a frame pass after closing, to keep the work of closing out of the time measured
        // for opening.
        const auto settled = gdk_frame_clock_get_frame_counter(clock);
        iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= settled + 1; });
        const auto before = gdk_frame_clock_get_frame_counter(clock);
        const auto start = ListBenchClock::now();
        inbox->showTodoPlace(TodoPlace::todos);
        // The time includes waiting for the clock to start its next frame, not just the list's
        // work.
        iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) > before; });
        opens.push_back(listBenchMs(ListBenchClock::now() - start));
    }
    // Switched on after the opening rounds, so it affects the scroll alone.
    list->showsDone.set(true);
    turn();
    std::printf("opening To-dos over %d open and %d done to-dos to its first painted frame: median %.3f ms, p99 %.3f ms\n",
                kListBenchOpen, kListBenchDone, listBenchAt(opens, 0.5), listBenchAt(opens, 0.99));
    std::fflush(stdout);

    // Scrolling top to bottom, one step a frame.
    auto adjustment = view->scroller().get_vadjustment();
    adjustment->set_value(0);
    const auto painted = gdk_frame_clock_get_frame_counter(clock);
    // Setting a value the adjustment already has emits nothing, so a frame is asked for
    // explicitly; otherwise the wait below might see none.
    gtk_widget_queue_draw(GTK_WIDGET(window.gobj()));
    iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(clock) >= painted + 2; });
    std::vector<double> owns;
    double stepMs = 0;
    bool stepped = false;
    bool done = false;
    // 50 points a frame, which makes 3,000 a second at 60 frames a second; at another rate the
    // speed changes, not the step.
    const double step = 3000.0 / 60.0;
    // Within one frame the clock runs tick callbacks, then layout, paint and after-paint. The tick
    // below leaves stepMs and sets `stepped`; this adds what the frame widget gathered since.
    // Frames without a step are skipped, or the last stepMs would count again.
    std::function<void()> afterPaint = [&] {
        if (!stepped) return;
        owns.push_back(stepMs + listBenchMs(frame->takeSpent()));
        stepped = false;
    };
    // The clock holds a bare pointer to afterPaint, which therefore has to outlive the connection.
    const auto handler = g_signal_connect_swapped(
        clock, "after-paint", G_CALLBACK(+[](std::function<void()>* call) { (*call)(); }), &afterPaint);
    const auto tick = view->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
        const double next = adjustment->get_value() + step;
        // Stops before a step that would reach the end: with an upper of 5,000 and a page of 900,
        // the last value set is 4,050. The limit is read anew at each tick, so a height that
        // changes on the way is followed. Returning false removes the callback.
        if (next >= adjustment->get_upper() - adjustment->get_page_size()) {
            done = true;
            return false;
        }
        (void)frame->takeSpent();
        // set_value runs its handlers at once, while layout and drawing follow later in the frame,
        // so the two times do not overlap. The total was zeroed just before to drop earlier work.
        const auto start = ListBenchClock::now();
        adjustment->set_value(next);
        stepMs = listBenchMs(ListBenchClock::now() - start);
        stepped = true;
        return true;
    });
    (void)tick;
    const auto scrollStart = ListBenchClock::now();
    // Blocks until a source is ready, so posted work is run first; the five minutes are checked
    // between iterations.
    while (!done && ListBenchClock::now() - scrollStart < std::chrono::minutes(5)) {
        main.runUntilIdle();
        g_main_context_iteration(nullptr, TRUE);
    }
    g_signal_handler_disconnect(clock, handler);
    const double ownP99 = listBenchAt(owns, 0.99);
    std::printf("scroll at 3,000 pt/s over %zu rows: %zu frames; the list's own work a frame median %.3f ms, p99 %.3f ms\n",
                view->rows().size(), owns.size(), listBenchAt(owns, 0.5), ownP99);
    // A list that fits the window ends at the first tick with no frames, and its p99 of 0 would
    // pass; hence the test for empty.
    const bool held = listBenchAt(opens, 0.5) < 50 && ownP99 < 4 && !owns.empty();
    std::printf("bounds %s\n", held ? "held" : "NOT held");

    // Order matters: the window lets go of the frame, the frame unparents the view, and the view
    // goes before the models it shows. Work still queued is then run while the store and executor
    // exist.
    window.unset_child();
    frame.reset();
    view.reset();
    list.reset();
    inbox.reset();
    main.runUntilNoWork();
    return held ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_todo_list", benchMain};

}  // namespace velmo::bench_todo_list
