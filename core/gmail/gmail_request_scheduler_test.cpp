/*
 * Checks the scheduler's admission decisions, mostly on a virtual clock and a hand-driven
 * executor, so that the instant of an admission can be compared exactly. Harness spawns a
 * coroutine per caller, lets it run until it waits, and keeps its outcome under an index that
 * cancel() and describe() share. Scenario tables hold timed Steps, which play() feeds to a fresh
 * Harness before comparing one expected string per ask. Other tests call the scheduler directly:
 * one from real threads, to check the concurrency limit, and one with random operations, whose
 * admission log and caller records are checked against the limits afterwards.
 */
#include "core/gmail/gmail_request_scheduler.hpp"

#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_future.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using enum GmailPriority;
using Admission = GmailRequestScheduler::Admission;

// The figures in the scenarios follow from these limits: sync work may fill 12000 units of the 60
// s window and 180 units of a second, background work 150 units of a second, and four requests may
// be in flight. A change to the standard plan therefore changes the expected instants below.
const GmailQuotaBudget kStandard = GmailQuota::standard().budget;

// Budgets the shipped plans do not reach; batch sizes play no part in admission.
GmailQuotaBudget budgetOf(std::int64_t unitsPerWindow, Duration window, double usableShare,
                          std::int64_t interactiveReserve, std::int64_t backgroundReserve,
                          std::int64_t maxConcurrentRequests, std::optional<GmailPace> pace) {
    // Filled by position, so the arguments must keep the order of the members of GmailQuotaBudget;
    // 50 and 200 are the batch sizes.
    return {unitsPerWindow, window, usableShare, interactiveReserve, backgroundReserve, maxConcurrentRequests, 50, 200,
            pace};
}

// Changes one field of a copy, so window and pace limits stay those of kStandard. With a limit of
// 1, each further admission needs a release first, which makes the order of admission visible as
// distinct instants.
GmailQuotaBudget withConcurrency(std::int64_t limit) {
    GmailQuotaBudget budget = kStandard;
    budget.maxConcurrentRequests = limit;
    return budget;
}

// The cast drops fractions of a millisecond. Expected and actual instants both pass through here,
// so they compare equal as text when they agree to the millisecond: 60s gives "60000ms".
std::string millis(Duration duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + "ms";
}

// A scheduler on virtual time, driven by hand from the test's thread.
class Harness {
public:
    // What one caller saw. `resumes` is a count rather than a flag so that a caller resumed twice
    // shows up in describe(); `at` means something only once it is above zero.
    struct Outcome {
        int resumes = 0;
        bool admitted = false;
        std::size_t calls = 0;  // of a batch admitted in part
        std::exception_ptr error;
        Duration at{};
    };

    // The scheduler gets its time, its sleep and its clock from the same VirtualClock, so its
    // waits end only when a test advances that clock.
    explicit Harness(const GmailQuotaBudget& budget, bool recordsAdmissions = true)
        : owned_(std::make_unique<GmailRequestScheduler>(
              main.executor(), budget, GmailClock{clock.uptime(), clock.sleep(), clock.clock()}, recordsAdmissions)) {}

    // Callers still waiting get their cancellation, so that no parked coroutine outlives the test.
    ~Harness() {
        // The scheduler must go first: its destruction ends the remaining waits, and the run after
        // it lets those coroutines finish while `tasks`, `outcomes` and `clock` still exist.
        owned_.reset();
        main.runUntilIdle();
    }

    // Returns the request's index, counted from 0 in the order asked, even when the request is
    // still waiting.
    std::size_t ask(std::int64_t units, GmailPriority priority) {
        return track([this, units, priority](Outcome&) -> asio::awaitable<void> {
            co_await scheduler.acquire(units, priority);
        });
    }

    // A batch of calls, of which the scheduler admits the leading ones that fit.
    std::size_t askLeading(std::vector<std::int64_t> callUnits, GmailPriority priority) {
        // The lambda is mutable because it moves its own copy of the vector into the scheduler.
        // The number of admitted calls is written straight into the outcome, and stays 0 if the
        // wait ends with an exception.
        return track([this, callUnits = std::move(callUnits), priority](Outcome& outcome) mutable
                     -> asio::awaitable<void> {
            outcome.calls = co_await scheduler.acquireLeading(std::move(callUnits), priority);
        });
    }

    // One caller's wait in a task of its own, its outcome kept: admitted or failed, when, and how
    // often it resumed.
    template <class Wait>
    std::size_t track(Wait wait) {
        // Shared between the coroutine and `outcomes`, so the coroutine's reference stays good
        // when the vector grows. `wait` is moved into the closure of `body` because a lambda
        // coroutine reads its captures from the lambda object, which has to outlive the
        // suspension.
        auto outcome = std::make_shared<Outcome>();
        auto body = [outcome, wait = std::move(wait), now = clock.uptime()]() mutable -> asio::awaitable<void> {
            try {
                co_await wait(*outcome);
                outcome->admitted = true;
            } catch (...) {
                // Every exception is kept, not just cancellation, so that describe() can tell
                // "cancelled" from "failed".
                outcome->error = std::current_exception();
            }
            // Reached on both paths, after success and after an exception, which is why `resumes`
            // of 0 can stand for a caller that is still waiting.
            outcome->at = now();
            ++outcome->resumes;
        };
        // One push to each vector per call keeps a task and its outcome under the same index.
        // Running until idle then brings the caller either to its admission or to its wait before
        // the index is returned, so the next ask arrives strictly later.
        tasks.push_back(Task::spawn(main.executor(), std::move(body)));
        outcomes.push_back(outcome);
        main.runUntilIdle();
        return outcomes.size() - 1;
    }

    void cancel(std::size_t request) {
        // The run after the cancellation lets the waiter leave the queue and any waiter behind it
        // be admitted, so the result can be read as soon as this returns.
        tasks.at(request).cancel();
        main.runUntilIdle();
    }
    void release() { settle(scheduler.release()); }
    void throttle(Duration duration) { settle(scheduler.throttle(duration)); }
    void setOnline(bool online) { settle(scheduler.setOnline(online)); }
    std::vector<Admission> log() { return main.run(scheduler.admissionLog()); }
    Duration now() { return clock.uptime()(); }
    // Clamped at zero, so an instant equal to or before the present leaves the clock alone; steps
    // sharing an instant run one after another without time passing.
    void advanceTo(Duration instant) { clock.advance(std::max(instant - now(), Duration::zero())); }

    // "admitted at 60000ms", "waiting" or "cancelled", for readable failures.
    std::string describe(std::size_t request) const {
        // The order of the checks matters: the count is looked at first, since `admitted`, `error`
        // and `at` are not yet filled while it is 0 and are not to be relied on when it is above
        // 1.
        const Outcome& outcome = *outcomes.at(request);
        if (outcome.resumes == 0) return "waiting";
        if (outcome.resumes > 1) return "resumed " + std::to_string(outcome.resumes) + " times";
        if (outcome.admitted) return "admitted at " + millis(outcome.at);
        return isCancellation(outcome.error) ? "cancelled" : "failed";
    }

    // Members are initialised in the order of declaration, and the constructor builds the
    // scheduler from `main` and `clock`, so these two have to stay above `owned_`.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};

private:
    std::unique_ptr<GmailRequestScheduler> owned_;

public:
    // Declared after `owned_` because it is bound to the object that one holds. It must not be
    // used once the destructor has reset `owned_`.
    GmailRequestScheduler& scheduler = *owned_;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    std::vector<Task> tasks;

private:
    // Finishing `work` itself is not enough: waiters it admits resume in later steps on the
    // executor, and the second run carries those out before a test looks at them.
    void settle(asio::awaitable<void> work) {
        main.run(std::move(work));
        main.runUntilIdle();
    }
};

// One line of a scenario, at an instant on the virtual clock.
struct Step {
    // `units` and `priority` matter for ask, the `hold` duration for a hold, and `request`, the
    // index of an earlier ask, for cancel. The remaining kinds use nothing but the instant.
    enum class Kind { ask, release, hold, offline, online, cancel };
    Duration at{};
    Kind kind = Kind::ask;
    std::int64_t units = 0;
    GmailPriority priority = sync;
    Duration hold{};
    std::size_t request = 0;
};

Step ask(Duration at, std::int64_t units, GmailPriority priority) { return {at, Step::Kind::ask, units, priority}; }
Step done(Duration at) { return {at, Step::Kind::release}; }
// The 0 and `sync` only fill the places before the duration, as Step is initialised by position;
// cancel() below does the same to reach `request`.
Step hold(Duration at, Duration duration) { return {at, Step::Kind::hold, 0, sync, duration}; }
Step offline(Duration at) { return {at, Step::Kind::offline}; }
Step online(Duration at) { return {at, Step::Kind::online}; }
Step cancel(Duration at, std::size_t request) { return {at, Step::Kind::cancel, 0, sync, {}, request}; }

std::string admittedAt(Duration at) { return "admitted at " + millis(at); }
const std::string kWaiting = "waiting";
const std::string kCancelled = "cancelled";

// Steps are to be listed in order of time, because the clock does not go back: a step with an
// earlier instant would run at the present one.
struct Scenario {
    const char* name;
    GmailQuotaBudget budget;
    std::vector<Step> steps;
    Duration end;
    std::vector<std::string> expected;  // one per ask, in the order asked
};

// ASSERT_EQ returns from this function alone, so a scenario with a wrong number of expectations
// does not keep its table's later scenarios from running. The trace adds the scenario's name to
// each failure.
void play(const Scenario& scenario) {
    SCOPED_TRACE(scenario.name);
    Harness harness(scenario.budget);
    for (const Step& step : scenario.steps) {
        harness.advanceTo(step.at);
        switch (step.kind) {
            case Step::Kind::ask: harness.ask(step.units, step.priority); break;
            case Step::Kind::release: harness.release(); break;
            case Step::Kind::hold: harness.throttle(step.hold); break;
            case Step::Kind::offline: harness.setOnline(false); break;
            case Step::Kind::online: harness.setOnline(true); break;
            case Step::Kind::cancel: harness.cancel(step.request); break;
        }
    }
    // Gives pending waits time to end after the last step. A request still queued at this instant
    // is described as "waiting", so `end` has to lie at or past the last expected admission.
    harness.advanceTo(scenario.end);
    ASSERT_EQ(harness.outcomes.size(), scenario.expected.size());
    for (std::size_t request = 0; request < scenario.expected.size(); ++request) {
        EXPECT_EQ(harness.describe(request), scenario.expected[request]) << "request " << request;
    }
}

// In the first scenario the queue forms while offline, so priority and arrival alone set the
// order: the userInitiated request, the two sync ones, then the two background ones, one per
// release. In the second, three requests are in flight by 20s. The two releases at 30s make room
// for both admissions due at 60s; without them the background request would have to wait for a
// place as well.
TEST(GmailRequestScheduler, AdmitsByPriorityThenByArrival) {
    const Scenario scenarios[] = {
        {"queued while offline, admitted one at a time",
         withConcurrency(1),
         {offline(0s), ask(0s, 1, background), ask(0s, 2, sync), ask(0s, 3, background), ask(0s, 4, userInitiated),
          ask(0s, 5, sync), online(1s), done(2s), done(3s), done(4s), done(5s)},
         6s,
         {admittedAt(4s), admittedAt(2s), admittedAt(5s), admittedAt(1s), admittedAt(3s)}},
        // Sync work waits for the window (12000 of 12010 units) while user-initiated work,
        // arriving later, goes first under its larger limit (13500).
        {"user-initiated work passes sync and background work waiting for the window",
         kStandard,
         {ask(0s, 6000, sync), ask(10s, 6000, sync), ask(20s, 10, sync), ask(20s, 10, background),
          ask(20s, 10, userInitiated), done(30s), done(30s)},
         120s,
         {admittedAt(0s), admittedAt(10s), admittedAt(60s), admittedAt(60s), admittedAt(20s)}},
    };
    for (const auto& scenario : scenarios) play(scenario);
}

// Thirty requests of 5 units make exactly 150, the background pace limit, within 290 ms. Each is
// released at once, so the limit of four in flight plays no part, and the one at 300 ms waits for
// the pace alone.
std::vector<Step> thirtyBackgroundRequestsInASecondThenOneMore() {
    std::vector<Step> steps;
    for (int i = 0; i < 30; ++i) {
        steps.push_back(ask(i * 10ms, 5, background));
        steps.push_back(done(i * 10ms));
    }
    steps.push_back(ask(300ms, 5, background));
    return steps;
}

// The entry made at 0 ms stops counting when it is exactly one second old, which frees 5 units and
// lets the last request in at 1s rather than a moment after.
std::vector<std::string> thirtyAdmittedThenOneAfterASecond() {
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(admittedAt(i * 10ms));
    expected.push_back(admittedAt(1s));
    return expected;
}

TEST(GmailRequestScheduler, KeepsTheWindowAndThePace) {
    // The window is half the length of the pace's second. At 600 ms the 100 units have left the
    // window but still fill the pace, so the second request must wait until 1s; dropping entries
    // by the window's length alone would admit it at once.
    const GmailQuotaBudget shortWindow = budgetOf(100, 500ms, 1.0, 0, 0, 4, GmailPace{100, 0, 0});
    const Scenario scenarios[] = {
        {"the first request on an idle scheduler goes at once", kStandard, {ask(5s, 1, sync)}, 6s, {admittedAt(5s)}},
        {"sync waits until the oldest entry leaves the window; user-initiated does not",
         kStandard,
         {ask(0s, 6000, sync), ask(10s, 6000, sync), ask(20s, 10, sync), ask(20s, 10, userInitiated)},
         120s,
         {admittedAt(0s), admittedAt(10s), admittedAt(60s), admittedAt(20s)}},
        {"background pace of 150: thirty of 5 units in a second, the 31st when the first is a second old",
         kStandard, thirtyBackgroundRequestsInASecondThenOneMore(), 2s, thirtyAdmittedThenOneAfterASecond()},
        {"over the pace limit: only into an empty second, then counted in full",
         kStandard,
         {ask(500ms, 10, background), ask(500ms, 200, background), ask(1600ms, 1, background)},
         3s,
         {admittedAt(500ms), admittedAt(1500ms), admittedAt(2500ms)}},
        {"over the window limit: only into an empty window, then counted in full",
         kStandard,
         {ask(0s, 1, background), ask(1s, 10000, background), ask(61s, 1, background)},
         130s,
         {admittedAt(0s), admittedAt(60s), admittedAt(120s)}},
        {"a window shorter than a second still keeps a second of entries for the pace",
         shortWindow,
         {ask(0s, 100, userInitiated), ask(600ms, 10, userInitiated)},
         2s,
         {admittedAt(0s), admittedAt(1s)}},
    };
    for (const auto& scenario : scenarios) play(scenario);
}

// A batch asked for call by call fills what a second has left: after a fetch's last, small
// batch, the next batch's leading calls go at once and the rest when the small one is a second
// old, and no second ever holds more than the pace allows. A request asked for whole still waits
// for room for all of it.
TEST(GmailRequestScheduler, AdmitsABatchsLeadingCallsIntoTheRoomASecondHasLeft) {
    Harness harness(kStandard);  // sync pace limit 180
    // Eighteen calls of 10 units are 180, just the sync pace limit, so the whole batch fits only
    // into a second with nothing else in it.
    const std::vector<std::int64_t> fullBatch(18, 10);
    // Checks the resume count first, because `calls` is also 0 for a batch that is still waiting.
    const auto admittedCalls = [&](std::size_t request) {
        EXPECT_EQ(harness.outcomes.at(request)->resumes, 1) << harness.describe(request);
        return harness.outcomes.at(request)->calls;
    };

    harness.ask(60, sync);  // the end of a fetch
    harness.release();
    harness.advanceTo(100ms);
    // At 100 ms the 60 units from 0 s still count, leaving 180 - 60 = 120, which is twelve calls
    // of 10. They form one admission, so the single release() that follows covers all twelve.
    const std::size_t first = harness.askLeading(fullBatch, sync);
    EXPECT_EQ(harness.describe(first), admittedAt(100ms));
    EXPECT_EQ(admittedCalls(first), 12u) << "the 120 units the small batch left";
    harness.release();

    // The second is now full with 60 + 120 units. At 1s the 60 leave it, and the six remaining
    // calls fit exactly: 120 + 60 = 180.
    const std::size_t rest = harness.askLeading(std::vector<std::int64_t>(6, 10), sync);
    EXPECT_EQ(harness.describe(rest), kWaiting);
    harness.advanceTo(1s);
    EXPECT_EQ(harness.describe(rest), admittedAt(1s));
    EXPECT_EQ(admittedCalls(rest), 6u);
    harness.release();

    // Asked for whole, 180 units wait for a second holding nothing (the 60 at 1 s leave at 2 s).
    const std::size_t whole = harness.ask(180, sync);
    harness.advanceTo(1900ms);
    EXPECT_EQ(harness.describe(whole), kWaiting);
    harness.advanceTo(2s);
    EXPECT_EQ(harness.describe(whole), admittedAt(2s));
    harness.release();

    // A first call over the pace limit goes alone into an empty second, counted in full.
    const std::size_t over = harness.askLeading({200, 10}, sync);
    harness.advanceTo(3s);
    EXPECT_EQ(harness.describe(over), admittedAt(3s));
    EXPECT_EQ(admittedCalls(over), 1u);
    harness.release();

    // Cancelled while waiting, a batch leaves the queue and counts nothing.
    const std::size_t cancelled = harness.askLeading(fullBatch, sync);
    harness.cancel(cancelled);
    EXPECT_EQ(harness.describe(cancelled), kCancelled);

    const auto log = harness.log();
    const std::vector<std::int64_t> units = [&] {
        std::vector<std::int64_t> all;
        for (const auto& admission : log) all.push_back(admission.units);
        return all;
    }();
    // One entry per admission, not per call: the twelve leading calls appear as 120, and the
    // cancelled batch does not appear.
    EXPECT_EQ(units, (std::vector<std::int64_t>{60, 120, 60, 180, 200}));
    // Within any one second at most the sync pace limit, a call over it counting as the limit.
    const std::int64_t limit = kStandard.pace->limit(sync);
    for (std::size_t i = 0; i < log.size(); ++i) {
        // Taking the smaller value lets an oversized admission pass only if nothing else lies in
        // its second: 200 counts as 180, so any earlier unit within the second would push the sum
        // over the limit.
        std::int64_t used = std::min(log[i].units, limit);
        for (std::size_t j = 0; j < i; ++j) {
            // Strictly less than a second: the 60 units at 0 s no longer count for the admission
            // at 1s, which leaves 120 + 60 = 180.
            if (log[i].at - log[j].at < 1s) used += log[j].units;
        }
        EXPECT_LE(used, limit) << "admission " << i;
    }
    // The first second is filled: the small batch and the leading calls together.
    EXPECT_EQ(log[0].units + log[1].units, limit);
}

// With 11995 units spent, 10 more would make 12005 and have to wait, while 1 more would make 11996
// and fit. The request for 1 unit still waits until 60s, since letting it pass could starve a
// large request at the head. Asking from 1s on keeps the pace out of it, as the first entry is a
// second old by then.
TEST(GmailRequestScheduler, TheHeadHoldsBackEveryoneBehindIt) {
    play({"a smaller request of the same priority that would fit waits behind the head",
          kStandard,
          {ask(0s, 11995, sync), ask(1s, 10, sync), ask(2s, 1, sync)},
          70s,
          {admittedAt(0s), admittedAt(60s), admittedAt(60s)}});
}

// Cancelling the head has to start a new admission pass: 11995 + 1 fits at 3s, yet nothing else
// happens then to let the last request in. Cancelling a waiter further back must leave the head's
// wait for 60s running. The offline case uses a limit of 1, so a place wrongly given to the
// cancelled request would keep the other one waiting.
TEST(GmailRequestScheduler, CancelledWaitersLeaveTheQueue) {
    const Scenario scenarios[] = {
        {"cancelling the head lets the next one in when it fits",
         kStandard,
         {ask(0s, 11995, sync), ask(1s, 10, sync), ask(2s, 1, sync), cancel(3s, 1)},
         70s,
         {admittedAt(0s), kCancelled, admittedAt(3s)}},
        {"cancelling a waiter behind the head leaves the head's wait as it was",
         kStandard,
         {ask(0s, 11995, sync), ask(1s, 10, sync), ask(2s, 1, sync), cancel(3s, 2)},
         70s,
         {admittedAt(0s), admittedAt(60s), kCancelled}},
        {"a waiter cancelled while offline takes no admission",
         withConcurrency(1),
         {offline(0s), ask(1s, 1, sync), ask(1s, 2, sync), cancel(2s, 0), online(3s)},
         4s,
         {kCancelled, admittedAt(3s)}},
    };
    for (const auto& scenario : scenarios) play(scenario);
}

// A hold is compared by its end, not its length: 10s from 0 s ends before 30s and changes nothing,
// while 30s from 5s ends at 35s and replaces the end at 10s. An expired hold must not count as the
// later one either, so 5s from 20s gives 25s. In the last scenario the hold ends at 7s, but the
// window stays full until 60s and the later of the two decides.
TEST(GmailRequestScheduler, HoldsAreOnlyEverMovedLater) {
    const Scenario scenarios[] = {
        {"a shorter hold right after a longer one changes nothing",
         kStandard,
         {hold(0s, 30s), hold(0s, 10s), ask(1s, 1, sync), ask(1s, 1, userInitiated)},
         40s,
         {admittedAt(30s), admittedAt(30s)}},
        {"a longer hold moves the end later", kStandard, {hold(0s, 10s), ask(1s, 1, sync), hold(5s, 30s)}, 40s,
         {admittedAt(35s)}},
        {"an expired hold kept without waiters gives way to a later, shorter one",
         kStandard,
         {hold(0s, 10s), hold(20s, 5s), ask(20s, 1, sync)},
         30s,
         {admittedAt(25s)}},
        {"an expired hold is cleared by the next request", kStandard, {hold(0s, 10s), ask(20s, 1, sync)}, 30s,
         {admittedAt(20s)}},
        {"a hold ending early does not cut short a wait for the window",
         kStandard,
         {ask(0s, 12000, sync), ask(1s, 10, sync), hold(2s, 5s)},
         70s,
         {admittedAt(0s), admittedAt(60s)}},
    };
    for (const auto& scenario : scenarios) play(scenario);
}

// Going back online only allows admission again; the window has gone on emptying meanwhile, so the
// request gets in at 60s when online returns at 30s, and at 70s when it returns at 70s. The last
// scenario guards the count of requests in flight: were it to drop below zero on the two early
// releases, both requests at 1s would be admitted despite the limit of 1.
TEST(GmailRequestScheduler, WaitsWhileOfflineOrAtTheConcurrencyLimit) {
    const Scenario scenarios[] = {
        {"offline: nothing is admitted and nothing fails until online again",
         kStandard,
         {offline(0s), ask(1s, 1, userInitiated), online(5s)},
         6s,
         {admittedAt(5s)}},
        {"back online before the window frees: the rest of the wait is kept",
         kStandard,
         {ask(0s, 12000, sync), ask(1s, 10, sync), offline(2s), online(30s)},
         70s,
         {admittedAt(0s), admittedAt(60s)}},
        {"back online after the window freed: admitted then, not when it freed",
         kStandard,
         {ask(0s, 12000, sync), ask(1s, 10, sync), offline(2s), online(70s)},
         80s,
         {admittedAt(0s), admittedAt(70s)}},
        {"the fifth of four allowed in flight waits for a release",
         kStandard,
         {ask(0s, 1, sync), ask(0s, 1, sync), ask(0s, 1, sync), ask(0s, 1, sync), ask(0s, 1, sync), done(3s)},
         4s,
         {admittedAt(0s), admittedAt(0s), admittedAt(0s), admittedAt(0s), admittedAt(3s)}},
        {"releases with nothing in flight free no extra place",
         withConcurrency(1),
         {done(0s), done(0s), ask(1s, 1, sync), ask(1s, 1, sync), done(2s)},
         3s,
         {admittedAt(1s), admittedAt(2s)}},
    };
    for (const auto& scenario : scenarios) play(scenario);
}

// The 200 units exceed the background pace limit and wait for an empty second, which comes at
// 1500ms. The request for -5 arrives after them but goes first by its priority and is logged with
// 0 units, so the log follows the order of admission, not of asking.
TEST(GmailRequestScheduler, RecordsEachAdmissionWithItsInstantFullUnitsAndPriority) {
    Harness recording(kStandard);
    recording.advanceTo(500ms);
    recording.ask(10, background);
    recording.ask(200, background);
    recording.ask(-5, userInitiated);
    recording.advanceTo(2s);
    EXPECT_EQ(recording.log(), (std::vector<Admission>{
                                   {500ms, 10, background}, {500ms, 0, userInitiated}, {1500ms, 200, background}}));

    // With recording off the requests are still admitted, as the check on the second one shows,
    // but the log stays empty.
    Harness silent(kStandard, false);
    silent.ask(10, sync);
    silent.ask(20, userInitiated);
    EXPECT_EQ(silent.describe(1), admittedAt(0s));
    EXPECT_TRUE(silent.log().empty());
}

// The wake task is the scheduler's only sleeper on the virtual clock.
TEST(GmailRequestScheduler, ArmsOneWakeTaskOnlyWhileTheBudgetOrAHoldKeepsTheHeadWaiting) {
    // The fifth request waits for a place, which a release will free and no passing of time can,
    // so there is nothing to sleep for.
    Harness concurrency(kStandard);
    for (int i = 0; i < 5; ++i) concurrency.ask(1, sync);
    EXPECT_EQ(concurrency.describe(4), kWaiting);
    EXPECT_EQ(concurrency.clock.sleeperCount(), 0u);

    Harness budget(kStandard);
    budget.ask(12000, sync);
    budget.advanceTo(1s);
    // Three waiters share one sleeper, because the wake is for the head alone. Going offline ends
    // that sleep, and coming back online starts it again for the time still left.
    for (int i = 0; i < 3; ++i) budget.ask(10, sync);
    EXPECT_EQ(budget.clock.sleeperCount(), 1u);
    budget.setOnline(false);
    EXPECT_EQ(budget.clock.sleeperCount(), 0u);
    budget.setOnline(true);
    EXPECT_EQ(budget.clock.sleeperCount(), 1u);
    // The hold runs from 1s to 91s, past the 60s at which the window frees, so the existing wake
    // has to be moved rather than joined by a second one. At 91s the three waiters take the
    // remaining three of the four places, and no sleeper is left.
    budget.throttle(90s);
    EXPECT_EQ(budget.clock.sleeperCount(), 1u);
    budget.advanceTo(91s);
    EXPECT_EQ(budget.describe(3), admittedAt(91s));
    EXPECT_EQ(budget.clock.sleeperCount(), 0u);
}

TEST(GmailRequestScheduler, ACallerCancelledBeforeAskingIsNeverQueued) {
    // The second case turns off asio's own check at co_await, so the scheduler's must catch it.
    for (const bool throwsIfCancelled : {true, false}) {
        SCOPED_TRACE(throwsIfCancelled ? "asio checks" : "scheduler checks");
        Harness harness(withConcurrency(1));
        bool admitted = false;
        std::exception_ptr error;
        asio::cancellation_signal signal;
        auto body = [&]() -> asio::awaitable<void> {
            co_await asio::this_coro::throw_if_cancelled(throwsIfCancelled);
            // Emitted from inside the coroutine, so its cancellation state is already set when
            // acquire() is called and the request has had no chance to be queued.
            signal.emit(asio::cancellation_type::all);
            try {
                co_await harness.scheduler.acquire(1, userInitiated);
                admitted = true;
            } catch (...) {
                error = std::current_exception();
            }
        };
        asio::co_spawn(harness.main.executor(), std::move(body),
                       asio::bind_cancellation_slot(signal.slot(), asio::detached));
        harness.main.runUntilIdle();
        EXPECT_FALSE(admitted);
        EXPECT_TRUE(isCancellation(error));
        // With a limit of 1, this request is admitted only if the cancelled caller took no place,
        // and the log of one entry confirms that nothing was recorded for it.
        harness.ask(1, sync);
        EXPECT_EQ(harness.describe(0), admittedAt(0s));
        EXPECT_EQ(harness.log().size(), 1u);
    }
}

// The cancelled head is still queued when the release's admission pass runs (its leaving the
// queue is a later step on the scheduler): the place must go to the next waiter.
TEST(GmailRequestScheduler, AReleaseMeetingACancelledHeadAdmitsTheNextWaiter) {
    Harness harness(withConcurrency(1));
    // Takes the only place, so that the two requests after it must queue.
    harness.ask(1, sync);
    bool headAdmitted = false;
    std::exception_ptr headError;
    auto head = [&]() -> asio::awaitable<void> {
        try {
            co_await harness.scheduler.acquire(1, sync);
            headAdmitted = true;
        } catch (...) {
            headError = std::current_exception();
        }
    };
    asio::cancellation_signal signal;
    asio::co_spawn(harness.main.executor(), std::move(head), asio::bind_cancellation_slot(signal.slot(), asio::detached));
    harness.main.runUntilIdle();
    harness.ask(1, sync);

    // Spawned but not yet run: the executor moves only in runUntilIdle(), so the release is
    // already queued when the cancellation is emitted. Using the harness's release() here would
    // run it to its end first and admit the head before it could be cancelled.
    asio::co_spawn(harness.main.executor(), harness.scheduler.release(), asio::detached);
    signal.emit(asio::cancellation_type::all);
    harness.main.runUntilIdle();

    EXPECT_FALSE(headAdmitted);
    EXPECT_TRUE(isCancellation(headError));
    // Two log entries, the first request and this one, show that the freed place was neither lost
    // on the cancelled head nor recorded for it.
    EXPECT_EQ(harness.describe(1), admittedAt(0s));
    EXPECT_EQ(harness.log().size(), 2u);
}

TEST(GmailRequestScheduler, EndsItsWaitersWithCancellationWhenDestroyed) {
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    auto scheduler = std::make_unique<GmailRequestScheduler>(
        main.executor(), kStandard, GmailClock{clock.uptime(), clock.sleep(), clock.clock()});
    // Fills the sync window, so the two requests below wait on the budget and leave a wake task
    // asleep on the clock.
    main.run(scheduler->acquire(12000, sync));
    std::vector<std::exception_ptr> errors;
    for (int i = 0; i < 2; ++i) {
        auto body = [&]() -> asio::awaitable<void> {
            try {
                co_await scheduler->acquire(10, sync);
            } catch (...) {
                errors.push_back(std::current_exception());
            }
        };
        asio::co_spawn(main.executor(), std::move(body), asio::detached);
    }
    main.runUntilIdle();
    ASSERT_EQ(clock.sleeperCount(), 1u);
    // Destruction has two things to end, the waiters and the sleeping wake task. The run after it
    // lets both coroutines reach their catch blocks, which touch `errors` and no longer the
    // scheduler.
    scheduler.reset();
    main.runUntilIdle();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) EXPECT_TRUE(isCancellation(error));
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(GmailRequestScheduler, KeepsTheConcurrencyLimitUnderCallersOnManyThreads) {
    AsyncRuntime runtime(4, 1);
    // A billion units and no pace put the budget out of reach of the 2000 units asked for, so the
    // limit of four in flight is the one thing that can make a caller wait.
    const GmailQuotaBudget roomy = budgetOf(1'000'000'000, 60s, 1.0, 0, 0, 4, std::nullopt);
    GmailRequestScheduler scheduler(runtime.workers(), roomy, GmailClock::system(), true);
    std::atomic<int> current{0};
    std::atomic<int> peak{0};
    std::vector<std::future<void>> callers;
    for (int caller = 0; caller < 8; ++caller) {
        auto body = [&, caller]() -> asio::awaitable<void> {
            for (int i = 0; i < 250; ++i) {
                // Caller and turn together pick the priority, so the callers use different
                // priorities at the same time and each goes through all three in turn.
                co_await scheduler.acquire(1, kGmailPriorities[static_cast<std::size_t>((caller + i) % 3)]);
                const int inside = ++current;
                int seen = peak.load();
                // Raises `peak` to `inside` unless another thread has already stored a higher
                // value. A failed exchange reloads `seen`, so the comparison is made afresh on
                // each turn.
                while (inside > seen && !peak.compare_exchange_weak(seen, inside)) {
                }
                // Gives up the thread while the place is held, so that other callers get to run in
                // between; without it, requests would seldom overlap and the peak would prove
                // little.
                co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
                // Has to come before release(). In the other order the next caller could be
                // admitted and counted while this one still was, and the peak would read 5 without
                // the limit having been passed.
                --current;
                co_await scheduler.release();
            }
        };
        callers.push_back(asio::co_spawn(asio::make_strand(runtime.workers()), std::move(body), asio::use_future));
    }
    // get() waits for each caller and rethrows what its coroutine threw. After the loop nobody
    // uses the scheduler or the counters any more, and 8 callers with 250 turns each must have
    // left 2000 admissions.
    for (auto& caller : callers) caller.get();
    EXPECT_LE(peak.load(), 4);
    EXPECT_GE(peak.load(), 1);
    EXPECT_EQ(blockOn(runtime.workers(), scheduler.admissionLog()).size(), 2000u);
}

// Thousands of random asks, releases, cancellations, holds, connectivity changes and clock
// moves, then a drain; the scheduler's promises are checked against what the callers saw.
TEST(GmailRequestScheduler, KeepsItsPromisesOverThousandsOfRandomOperations) {
    // Limits: window 900, 800, 600 and pace 100, 90, 75 for userInitiated, sync, background.
    const GmailQuotaBudget budget = budgetOf(1000, 10s, 0.9, 100, 200, 3, GmailPace{100, 10, 15});
    ManualMainExecutor main;
    VirtualClock clock(main.context());
    GmailRequestScheduler scheduler(main.executor(), budget, GmailClock{clock.uptime(), clock.sleep(), clock.clock()},
                                    true);
    auto now = clock.uptime();
    auto logSize = [&] { return main.run(scheduler.admissionLog()).size(); };
    auto settle = [&](asio::awaitable<void> work) {
        main.run(std::move(work));
        main.runUntilIdle();
    };

    // `arrival` and `resolution` are numbers drawn from the shared counter `events`, so they order
    // what happened across all callers even where the virtual clock shows the same instant.
    struct Caller {
        std::int64_t units = 0;
        GmailPriority priority = sync;
        std::uint64_t arrival = 0;
        std::uint64_t resolution = 0;
        int resumes = 0;
        bool admitted = false;
        bool cancelled = false;
    };
    // A deque, not a vector: the coroutines keep references to their elements across suspensions,
    // and adding at the end of a deque leaves references to existing elements valid. A caller and
    // its signal share an index.
    std::deque<Caller> callers;
    std::deque<asio::cancellation_signal> signals;
    std::uint64_t events = 0;
    // Admissions not yet released, as the callers count them. It is kept apart from the
    // scheduler's own count so that the two can disagree in a failure.
    std::int64_t held = 0;
    bool isOnline = true;
    std::size_t logAtOffline = 0;
    // `fromAdmission` is the length of the log when the hold was set, and so the index of the
    // first admission the hold applies to.
    struct Hold {
        std::size_t fromAdmission;
        Duration until;
    };
    std::vector<Hold> holds;

    // The fixed seed gives the same sequence on each run with the same standard library, so a
    // failing step number can be reproduced.
    std::mt19937_64 random(20260417);
    // Yields 0 to below - 1. `below` must be at least 1, since 0 would wrap around to the largest
    // unsigned value.
    auto pick = [&](std::uint64_t below) { return std::uniform_int_distribution<std::uint64_t>(0, below - 1)(random); };
    auto randomUnits = [&]() -> std::int64_t {
        const auto roll = pick(100);
        // Four in five requests cost 1 to 40 units and fit easily. The next range, 41 to 120,
        // reaches across the pace limits of 75, 90 and 100, and the last, 500 to 1199, lies above
        // all of those and reaches across the window limits of 600, 800 and 900, so oversized
        // requests occur against both.
        if (roll < 80) return 1 + static_cast<std::int64_t>(pick(40));
        if (roll < 95) return 41 + static_cast<std::int64_t>(pick(80));
        return 500 + static_cast<std::int64_t>(pick(700));
    };

    auto askOne = [&](bool cancelledFirst) {
        Caller& caller = callers.emplace_back();
        caller.units = randomUnits();
        caller.priority = kGmailPriorities[pick(3)];
        caller.arrival = events++;
        asio::cancellation_signal& signal = signals.emplace_back();
        // `caller` and `signal` refer to deque elements, so the coroutine can go on using them
        // after askOne() has returned; `cancelledFirst` is a plain parameter and has to be copied.
        auto body = [&, cancelledFirst]() -> asio::awaitable<void> {
            // A caller cancelled before it asks goes through the scheduler's own check.
            if (cancelledFirst) {
                co_await asio::this_coro::throw_if_cancelled(false);
                signal.emit(asio::cancellation_type::all);
            }
            try {
                co_await scheduler.acquire(caller.units, caller.priority);
                caller.admitted = true;
                ++held;
            } catch (const std::exception& error) {
                // Any other exception leaves both flags false, which the check that exactly one of
                // them is set reports at the end.
                caller.cancelled = isCancellation(error);
            }
            caller.resolution = events++;
            ++caller.resumes;
        };
        asio::co_spawn(main.executor(), std::move(body), asio::bind_cancellation_slot(signal.slot(), asio::detached));
        main.runUntilIdle();
    };

    for (int step = 0; step < 6000; ++step) {
        // Of 100 rolls, 40 ask, 20 release, 10 cancel, 3 set a hold, 4 change connectivity and 23
        // move the clock. Asks outnumber releases, which keeps a queue standing for the
        // cancellations to pick from.
        const auto roll = pick(100);
        if (roll < 40) {
            askOne(pick(20) == 0);
        } else if (roll < 60) {
            // The tests for excess releases lie elsewhere; here each release answers one
            // admission, or `held` would no longer match what the scheduler has in flight.
            if (held > 0) {
                --held;
                settle(scheduler.release());
            }
        } else if (roll < 70) {
            std::vector<std::size_t> waiting;
            for (std::size_t i = 0; i < callers.size(); ++i) {
                if (callers[i].resumes == 0) waiting.push_back(i);
            }
            if (!waiting.empty()) {
                // Half the time a release reaches the scheduler between the cancellation and the
                // cancelled waiter's leaving the queue: that pass must not count it as admitted.
                if (held > 0 && pick(2) == 0) {
                    --held;
                    asio::co_spawn(main.executor(), scheduler.release(), asio::detached);
                }
                signals[waiting[pick(waiting.size())]].emit(asio::cancellation_type::all);
                main.runUntilIdle();
            }
        } else if (roll < 73) {
            const Duration duration = std::chrono::milliseconds(pick(5000));
            settle(scheduler.throttle(duration));
            // The length of the log is taken after the hold is in force and without the clock
            // having moved, so each later entry must lie at or after this end. That also holds
            // when a longer hold is already running, because the end is never moved earlier.
            holds.push_back({logSize(), now() + duration});
        } else if (roll < 77) {
            const bool goOnline = pick(2) == 0;
            // Compared before the switch, as going online may admit waiters at once. A move from
            // offline to offline checks the log too and then takes its length anew.
            if (!isOnline) {
                ASSERT_EQ(logSize(), logAtOffline) << "admitted while offline, step " << step;
            }
            settle(scheduler.setOnline(goOnline));
            isOnline = goOnline;
            if (!isOnline) logAtOffline = logSize();
        } else {
            clock.advance(std::chrono::milliseconds(pick(1500)));
        }
        ASSERT_LE(held, budget.maxConcurrentRequests) << "step " << step;
    }

    // Drain: online, holds over, everything released, until every caller has its answer.
    if (!isOnline) {
        ASSERT_EQ(logSize(), logAtOffline);
    }
    settle(scheduler.setOnline(true));
    // The bound turns a waiter that is never woken into a failed check below instead of an endless
    // loop.
    for (int round = 0; round < 10'000; ++round) {
        const bool everyoneAnswered =
            std::all_of(callers.begin(), callers.end(), [](const Caller& caller) { return caller.resumes > 0; });
        if (everyoneAnswered && held == 0) break;
        // A release may admit the next waiter, whose coroutine raises `held` again within
        // settle(), so the loop runs until no further admission follows.
        while (held > 0) {
            --held;
            settle(scheduler.release());
        }
        // As long as the window, so that every entry made before this step has left the budget by
        // its end and even a request over the limit finds the empty window it needs. It also
        // outlasts the holds, which are under 5 s.
        clock.advance(10s);
    }

    std::size_t admittedCount = 0;
    for (std::size_t i = 0; i < callers.size(); ++i) {
        const Caller& caller = callers[i];
        ASSERT_EQ(caller.resumes, 1) << "caller " << i;
        ASSERT_NE(caller.admitted, caller.cancelled) << "caller " << i;
        if (caller.admitted) ++admittedCount;
    }
    const auto log = main.run(scheduler.admissionLog());
    // Equal numbers mean that no admission was recorded for a caller that ended cancelled, and
    // that none went missing.
    ASSERT_EQ(log.size(), admittedCount);
    // The two lower bounds guard the test itself: with few admissions or few cancellations in the
    // random mix, the checks around them would pass without showing much.
    EXPECT_GT(admittedCount, 1000u);
    EXPECT_GT(callers.size() - admittedCount, 100u);

    // Every admission found room under its priority's limit among the admissions of the last
    // window and of the last second (a request over a limit counts as the limit).
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto check = [&](Duration span, std::int64_t limit, const char* what) {
            std::int64_t used = 0;
            for (std::size_t j = 0; j < i; ++j) {
                // An entry exactly `span` old no longer counts, in keeping with the scheduler,
                // which admits at the very instant an entry leaves.
                if (log[i].at - log[j].at < span) used += log[j].units;
            }
            // For a background request of 700 units under the window limit of 600, the smaller
            // value is 600, so the check passes only when `used` is 0: an oversized request must
            // have found an empty span.
            EXPECT_LE(used + std::min(log[i].units, limit), limit) << what << ", admission " << i;
        };
        // The limits come from the admitted request's own priority, while the units used are those
        // of all priorities: 650 units already spent stop background work at 600 but leave 150 for
        // sync work at 800.
        check(budget.window, budget.limit(log[i].priority), "window");
        check(1s, budget.pace->limit(log[i].priority), "pace");
    }
    for (const Hold& hold : holds) {
        for (std::size_t i = hold.fromAdmission; i < log.size(); ++i) {
            EXPECT_GE(log[i].at, hold.until) << "admission " << i << " inside a hold";
        }
    }
    // Nobody is admitted while a more urgent caller, or an earlier one of the same priority,
    // is still waiting.
    for (const Caller& admitted : callers) {
        if (!admitted.admitted) continue;
        for (const Caller& other : callers) {
            // More urgent priorities compare greater. Arrival numbers are unique, so two callers
            // of one priority are always in a definite order.
            const bool ahead = other.priority > admitted.priority ||
                               (other.priority == admitted.priority && other.arrival < admitted.arrival);
            // True if the other caller had asked before this admission and got its answer after
            // it. One that arrived at event 10 and was answered at 14 was waiting when another was
            // admitted at 12; it may have been passed only if it was less urgent or had come
            // later.
            const bool waitingThen = other.arrival < admitted.resolution && other.resolution > admitted.resolution;
            EXPECT_FALSE(ahead && waitingThen) << "caller who arrived at event " << other.arrival
                                               << " was passed by the one who arrived at " << admitted.arrival;
        }
    }
}

}  // namespace
}  // namespace velmo
