// The walk behind every practice snapshot: the profile of each of the 50,000 threads of the
// standard practice mailbox, counted per stack as the sidebar does. A snapshot makes this walk on
// every call, so it must stay within a few milliseconds on one thread. Shown for the plain mailbox
// and for one with a thousand overrides and a thousand mutations, the median of 101 walks each.
// Then what every mailbox change costs the practice source: the inbox list snapshot and the
// sidebar snapshot together, which should fit in one 60 Hz frame (16 ms). Last, each list the window
// asks for, in the calling thread's CPU time: the first snapshot, one after a one-thread change (an
// archive) and one after switching between two lists, over a mailbox with 11,000 changed threads, about
// what a ten-minute random-input run leaves (most of them archived). Then one change applied through
// the practice source over as many stored threads, an inbox list and the sidebar observed: a
// one-thread archive (its expectation laid, the engine's write, the overlay read, the expectation
// forgotten) and an expectation laid and forgotten alone, in the calling thread's CPU time (the
// store's own threads run the SQL and are not counted).
// Run by hand from the build folder (the sanitizer build too: its main loop makes the same calls).
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"

namespace velmo::bench_synthetic_inbox {
namespace {

using WalkClock = std::chrono::steady_clock;

constexpr int kWalks = 101;

// Milliseconds of one walk; the counts keep the optimiser from dropping it.
double walkMilliseconds(const SyntheticInbox& inbox, std::array<int, 4>& counts) {
    const auto start = WalkClock::now();
    for (int i = 0; i < inbox.count; ++i) {
        const auto profile = inbox.profile(i);
        if (profile.isGone) continue;
        ++counts[static_cast<std::size_t>(profile.stack)];
        if (profile.isUnread && (profile.spaces & 1U) != 0) ++counts[3];
    }
    return std::chrono::duration<double, std::milli>(WalkClock::now() - start).count();
}

void measure(const char* label, const SyntheticInbox& inbox) {
    std::vector<double> times;
    std::array<int, 4> counts{};
    for (int walk = 0; walk < kWalks; ++walk) times.push_back(walkMilliseconds(inbox, counts));
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.3f ms, fastest %.3f ms, slowest %.3f ms (%d must see per walk)\n", label,
                times[times.size() / 2], times.front(), times.back(), counts[0] / kWalks);
}

// The inbox list and the sidebar, as the practice source recomputes them after a change; a few
// rows are read so that the list is used as the interface would.
void measureSnapshots(const char* label, const SyntheticInbox& inbox) {
    std::vector<double> times;
    std::int64_t rows = 0;
    for (int walk = 0; walk < kWalks; ++walk) {
        const auto start = WalkClock::now();
        const auto list = inbox.listSnapshot(ThreadQuery{});
        const auto sidebar = inbox.sidebar(std::nullopt);
        for (const auto& section : list.sections) rows += section.threads.count() + (section.threads[0].isUnread ? 1 : 0);
        rows += sidebar.allUnreadCount;
        times.push_back(std::chrono::duration<double, std::milli>(WalkClock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.3f ms, fastest %.3f ms, slowest %.3f ms (%lld rows and unread per round)\n", label,
                times[times.size() / 2], times.front(), times.back(), static_cast<long long>(rows / kWalks));
}

// The lists the window reads from the practice mailbox: the inbox of every place, one stack,
// Later, a space, an account, and the filters.
struct WindowList {
    const char* name;
    ThreadQuery query;
};

std::vector<WindowList> windowLists() {
    std::vector<WindowList> lists{{"inbox", ThreadQuery{}},
                                  {"must see", ThreadQuery{.destination = Destination::stack(StackKind::mustSee)}},
                                  {"later", ThreadQuery{.destination = Destination::later()}},
                                  {"space Work", ThreadQuery{.spaceID = "space-1"}},
                                  {"account-2", ThreadQuery{.accountID = "account-2"}}};
    lists.push_back({"unread", ThreadQuery{.filters = {.unreadOnly = true}}});
    lists.push_back({"needs reply", ThreadQuery{.filters = {.needsReply = true}}});
    return lists;
}

// The rows the window's list builds at first: the top of each section.
std::size_t readTop(const ThreadListSnapshot& snapshot) {
    std::size_t read = 0;
    for (const auto& section : snapshot.sections) {
        for (ThreadSlice::Index k = 0; k < std::min<ThreadSlice::Index>(section.threads.count(), 20); ++k) {
            read += section.threads[k].subject.size();
        }
    }
    return read;
}

void measureWindowLists(SyntheticInbox inbox) {
    for (int i = 0; i < 11'000; ++i) inbox.mutations[i * 4 + 3] = {.isUnread = false, .isGone = i % 10 != 0};
    const ThreadQuery other{.destination = Destination::stack(StackKind::fyi)};
    int archived = 0;
    for (const auto& list : windowLists()) {
        std::size_t used = 0;
        const double first = bestMilliseconds(
            [&] {
                SyntheticInbox fresh = inbox;
                fresh.profileMemo = {};
                fresh.listWalk = {};
                fresh.countWalk = {};
                return readTop(fresh.listSnapshot(list.query));
            },
            used);
        (void)inbox.listSnapshot(list.query);
        const double change = bestMilliseconds(
            [&] {
                inbox.mutations[++archived * 97 + 1] = {.isGone = true};
                return readTop(inbox.listSnapshot(list.query));
            },
            used);
        const double switched = bestMilliseconds(
            [&] {
                (void)inbox.listSnapshot(other);
                return readTop(inbox.listSnapshot(list.query));
            },
            used);
        std::printf("list snapshot, %s: first %.3f ms, after a one-thread change %.3f ms, after another list %.3f ms "
                    "(%zu)\n",
                    list.name, first, change, switched, used % 10);
    }
}

// Runs the context until the work has ended; the store answers from its own threads.
template <class T>
T awaitOn(asio::io_context& io, asio::awaitable<T> work) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto body = [&value, work = std::move(work)]() mutable -> asio::awaitable<void> {
        value.emplace(co_await std::move(work));
    };
    asio::co_spawn(io, std::move(body), [&error, &done](std::exception_ptr thrown) {
        error = thrown;
        done = true;
    });
    while (!done) {
        io.run_for(std::chrono::milliseconds(1));
        io.restart();
    }
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}

void awaitOn(asio::io_context& io, asio::awaitable<void> work) {
    auto body = [work = std::move(work)]() mutable -> asio::awaitable<bool> {
        co_await std::move(work);
        co_return true;
    };
    (void)awaitOn(io, body());
}

void measureSourceChange(const SyntheticInbox& inbox) {
    asio::io_context io;
    VirtualClock clock{io, inbox.now};
    const ActionClock actionClock{.now = [&clock] { return Timestamp::fromDate(clock.now()); }, .sleep = clock.sleep()};
    auto source = SyntheticInboxSource::make(
        {.scenario = InboxScenario::standard,
         .now = inbox.now,
         .provider = std::make_shared<SimulatedMailProvider>(std::chrono::milliseconds(250), clock.sleep()),
         .sharedStore = std::nullopt,
         .retryDelay = SyntheticInboxSource::standardRetryDelay,
         .spaces = std::nullopt,
         .placesGuideThreads = false,
         .clock = actionClock,
         .executor = io.get_executor()});

    // 11,000 stored threads, nine in ten of them archived, as the list benchmark above holds them.
    std::optional<SyntheticEngine::Built> built = awaitOn(io, source->engine()->actionEngine());
    std::vector<ThreadID> stored;
    for (int i = 0; i < 11'000; ++i) stored.push_back(inbox.summary(i * 4 + 3).id);
    awaitOn(io, source->engine()->seedThreads(stored, {}, *built));
    awaitOn(io, built->store.write([](Connection& db) {
        db.execute("UPDATE thread SET in_inbox = 0, is_unread = 0 WHERE CAST(substr(id, 8) AS INTEGER) % 40 != 3");
        return true;
    }));
    awaitOn(io, source->syncOverlay());

    // The window's observers: the inbox list, whose rows it reads, and the sidebar.
    std::vector<Task> tasks;
    auto list = std::make_shared<InboxStream<ThreadListSnapshot>>(source->threads(ThreadQuery{}));
    auto sidebar = std::make_shared<InboxStream<SidebarSnapshot>>(source->sidebar(std::nullopt));
    auto read = std::make_shared<std::size_t>(0);
    tasks.push_back(Task::spawn(io.get_executor(), [list, read]() -> asio::awaitable<void> {
        while (std::optional<ThreadListSnapshot> snapshot = co_await list->next()) *read += readTop(*snapshot);
    }));
    tasks.push_back(Task::spawn(io.get_executor(), [sidebar, read]() -> asio::awaitable<void> {
        while (std::optional<SidebarSnapshot> snapshot = co_await sidebar->next()) *read += snapshot->allUnreadCount;
    }));
    io.run_for(std::chrono::milliseconds(50));
    io.restart();

    // A thread still in the inbox, archived and brought back in turn, so the stored count stays.
    const ThreadID moved = inbox.summary(3).id;
    int turn = 0;
    std::size_t used = 0;
    const double archive = bestMilliseconds(
        [&] {
            const ThreadAction action = turn++ % 2 == 0 ? ThreadAction::archive() : ThreadAction::returnToInbox();
            return awaitOn(io, source->perform(action, {moved})).value.index();
        },
        used);
    // Marking a stored thread read when it is read already: the expectation shows and goes, and the
    // engine's write and the overlay read find nothing new.
    const ThreadID quiet = inbox.summary(7).id;
    const double expectation = bestMilliseconds(
        [&] {
            return awaitOn(io, source->perform(ThreadAction::markRead(), {quiet})).value.index();
        },
        used);
    std::printf("one change through the source over %zu stored threads: a one-thread archive %.3f ms, an expectation "
                "laid and forgotten %.3f ms (%zu)\n",
                source->mailbox().mutations.size(), archive, expectation, (used + *read) % 10);
    std::fflush(stdout);
    // Work the store's threads started still posts its answer here: the context runs out of work
    // before it goes.
    for (const auto& task : tasks) task.cancel();
    tasks.clear();
    list.reset();
    sidebar.reset();
    source.reset();
    built.reset();
    io.restart();
    while (!io.stopped()) io.run_for(std::chrono::milliseconds(10));
}

}  // namespace

int benchMain(int, char**) {
    SyntheticInbox inbox(InboxScenario::standard, std::chrono::system_clock::now());
    measure("50,000 profiles", inbox);
    measureSnapshots("inbox list and sidebar snapshots of 50,000 threads", inbox);
    measureWindowLists(inbox);
    measureSourceChange(inbox);
    for (int i = 0; i < 1'000; ++i) {
        inbox.overrides[i * 50] = {.isUnread = true};
        inbox.mutations[i * 50 + 7] = {.isUnread = false, .isGone = i % 2 == 0, .spaces = 0b11};
    }
    measure("50,000 profiles, 1,000 overrides and 1,000 mutations", inbox);
    measureSnapshots("inbox list and sidebar snapshots, 1,000 overrides and 1,000 mutations", inbox);
    return 0;
}

const BenchRegistration kRegistration{"bench_synthetic_inbox", benchMain};

}  // namespace velmo::bench_synthetic_inbox
