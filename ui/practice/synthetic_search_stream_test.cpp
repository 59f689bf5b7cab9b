/*
 * Drives the stream and the scripted servers on one thread in virtual time, so each test decides
 * when an answer arrives. The harness plays the owner and the consumer: its `start` connects
 * mailbox, stream and reader task, and advancing the clock runs ready work and ends the sleeps
 * that are due. The tests then compare the collected snapshots by number, provider state and row
 * ids. The last tests use the provider without a stream.
 */
#include <asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/practice/synthetic_search_stream.hpp"

namespace velmo {
namespace {

using std::chrono::milliseconds;
using StreamTestProvider = SearchSummary::Provider;

// A fixed `now` instead of the system clock keeps the sample mailbox the same on every run.
SyntheticInbox streamTestInbox(int count) {
    SyntheticInbox inbox;
    inbox.count = count;
    inbox.now = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17};
    inbox.gap = 1'800;
    inbox.phase = ListPhase::ready(false);
    return inbox;
}

// The `arrival-` prefix sets these rows apart from mailbox threads such as `thread-0`; the test of
// the refresh order counts rows by it.
ThreadSummary streamTestArrival(int n) {
    return ThreadSummary{.id = {"account-1", "arrival-" + std::to_string(n)}, .subject = "Delivered"};
}

// The owner's part, as the practice source plays it: makes and starts the stream, refreshes it
// after an answer with its current mailbox, and stops it when the consumer stops listening.
struct StreamHarness {
    // Declared first and so destroyed last, after the clock, the stream and the reader that use
    // it.
    asio::io_context io;
    VirtualClock clock{io};
    SyntheticInbox inbox = streamTestInbox(300);  // every thread matches "---"
    std::shared_ptr<SyntheticSearchStream> stream;
    std::vector<ThreadListSnapshot> seen;
    std::optional<Task> reader;
    int answers = 0;

    StreamHarness() = default;
    // The read loop and the answer callback capture `this`, so the harness must stay at one
    // address.
    StreamHarness(const StreamHarness&) = delete;
    StreamHarness& operator=(const StreamHarness&) = delete;
    // The consumer stops listening, so that no task is left waiting.
    ~StreamHarness() {
        if (reader) reader->cancel();
        // Cancelling only requests the end. This turn of the loop lets the reader finish while
        // `seen`, which it writes to, still exists.
        clock.advance(Duration::zero());
    }

    void start(ThreadSearch search, const std::optional<SyntheticSearchProvider>& provider) {
        auto [consumer, continuation] = InboxStream<ThreadListSnapshot>::make();
        ThreadQuery query;
        query.search = search;
        stream = std::make_shared<SyntheticSearchStream>(query, search, continuation, io.get_executor());
        // The stream holds a copy of this continuation, so a strong capture here could keep the
        // stream alive through its own member.
        continuation.onTermination([weak = std::weak_ptr(stream)] {
            if (const auto s = weak.lock()) s->stop();
        });
        auto shared = std::make_shared<InboxStream<ThreadListSnapshot>>(std::move(consumer));
        Task::Body read = [this, shared]() -> asio::awaitable<void> {
            while (auto snapshot = co_await shared->next()) seen.push_back(std::move(*snapshot));
        };
        reader = Task::spawn(io.get_executor(), std::move(read));
        // `inbox` is read when the answer arrives, so the refresh also carries arrivals added
        // since the start.
        stream->start(inbox, provider, [this] {
            ++answers;
            stream->refresh(inbox);
        });
        // No time passes, but ready tasks run: the first snapshot lands in `seen` while an answer
        // due in 900 ms is still pending.
        clock.advance(Duration::zero());
    }

    std::optional<SyntheticSearchProvider> preset(const char* name) {
        return SyntheticSearchProvider::preset(name, clock.sleep());
    }

    [[nodiscard]] std::vector<std::string> ids(std::size_t snapshot) const {
        std::vector<std::string> result;
        for (const auto& section : seen.at(snapshot).sections) {
            for (const auto& row : section.threads) result.push_back(row.id.threadID);
        }
        return result;
    }

    // Rows found by the provider in a snapshot.
    [[nodiscard]] std::size_t providerRows(std::size_t snapshot) const {
        std::size_t rows = 0;
        for (const auto& section : seen.at(snapshot).sections) {
            // Reads `match` without a check, so this fits only snapshots whose rows all carry a
            // match, as those of a search do.
            for (const auto& row : section.threads) rows += row.match->isFromProvider ? 1 : 0;
        }
        return rows;
    }
};

ThreadSearch everything(bool asksProvider = false) { return {.text = "---", .asksProvider = asksProvider}; }

TEST(SyntheticSearchStream, AsksOnItsOwnAndAddsTheProvidersMatchesAfterItsAnswer) {
    StreamHarness h;
    h.start(everything(), h.preset("asks"));
    ASSERT_EQ(h.seen.size(), 1U);
    EXPECT_EQ(h.seen[0].search->provider, StreamTestProvider::searching);
    EXPECT_FALSE(h.seen[0].search->isMailboxComplete);  // the provider asks on its own
    EXPECT_EQ(h.ids(0).size(), 180U);  // the newest 60 % of 300
    EXPECT_EQ(h.providerRows(0), 0U);

    // 899 ms and then 1 ms pin the answer to exactly 900 ms: nothing may come early, and nothing
    // later is needed.
    h.clock.advance(milliseconds(899));
    EXPECT_EQ(h.seen.size(), 1U);
    h.clock.advance(milliseconds(1));
    ASSERT_EQ(h.seen.size(), 2U);
    EXPECT_EQ(h.answers, 1);
    EXPECT_EQ(h.seen[1].search->provider, StreamTestProvider::included);
    // The server's part has 120 threads, but the list ends at 200 rows: 180 local ones and 20 from
    // the provider. Row 180 is therefore the first provider row, and the summary counts as
    // truncated.
    EXPECT_EQ(h.ids(1).size(), 200U);
    EXPECT_EQ(h.providerRows(1), 20U);
    EXPECT_EQ(h.ids(1)[180], "thread-180");
    EXPECT_TRUE(h.seen[1].search->isTruncated);
}

TEST(SyntheticSearchStream, OffersTheProviderUntilTheSearchAsksForIt) {
    StreamHarness offered;
    offered.start(everything(), offered.preset("offer"));
    ASSERT_EQ(offered.seen.size(), 1U);
    EXPECT_EQ(offered.seen[0].search->provider, StreamTestProvider::available);
    EXPECT_TRUE(offered.seen[0].search->isMailboxComplete);
    EXPECT_EQ(offered.clock.sleeperCount(), 0U);  // nobody asks
    // Far beyond the preset's delay: without an asking task no callback runs, so no second
    // snapshot can follow.
    offered.clock.advance(std::chrono::hours(2));
    EXPECT_EQ(offered.seen.size(), 1U);

    StreamHarness asked;
    // The same preset as above; only the search's own `asksProvider` makes the stream ask this
    // time.
    asked.start(everything(true), asked.preset("offer"));
    EXPECT_EQ(asked.seen.back().search->provider, StreamTestProvider::searching);
    asked.clock.advance(milliseconds(900));
    ASSERT_EQ(asked.seen.size(), 2U);
    EXPECT_EQ(asked.seen[1].search->provider, StreamTestProvider::included);
}

TEST(SyntheticSearchStream, AFailedAnswerLeavesTheRowsAsTheyWere) {
    StreamHarness h;
    h.start(everything(true), h.preset("fails"));
    h.clock.advance(milliseconds(900));
    // A failed answer also calls back, so a second snapshot comes to report it. Its rows match the
    // first because `includesRemote` stays false.
    ASSERT_EQ(h.seen.size(), 2U);
    EXPECT_EQ(h.seen[1].search->provider, StreamTestProvider::failed);
    EXPECT_EQ(h.ids(1), h.ids(0));
    EXPECT_FALSE(h.stream->providerState().includesRemote);
    h.clock.advance(std::chrono::hours(1));
    EXPECT_EQ(h.seen.size(), 2U);  // never asked again
}

TEST(SyntheticSearchStream, StoppingCancelsTheWorkAndDropsALateAnswer) {
    StreamHarness h;
    h.start(everything(), h.preset("asks"));
    ASSERT_EQ(h.seen.size(), 1U);
    h.inbox.arrivals = {streamTestArrival(1)};
    // The task is only queued here, since the loop does not run before the next advance. This
    // gives the stop a pending computation to suppress besides the pending answer.
    h.stream->refresh(h.inbox);  // not run yet
    // Ending the reader terminates the consumer's side, whose handler calls `stop`; the advance
    // after it lets the cancelled tasks finish.
    h.reader->cancel();  // the consumer stops listening
    h.clock.advance(Duration::zero());
    EXPECT_EQ(h.clock.sleeperCount(), 0U);  // the asking task's wait is over
    h.clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(h.seen.size(), 1U);
    EXPECT_EQ(h.answers, 0);
    // The interrupted sleep still produced its yes, but the asking task left before writing it, so
    // the state is the one set at the start.
    EXPECT_EQ(h.stream->providerState().state, StreamTestProvider::searching);
}

TEST(SyntheticSearchStream, SplitsTheMailboxAtTheLocalShare) {
    for (const double share : {0.0, 1.0}) {
        SCOPED_TRACE(share);
        StreamHarness h;
        // 150 threads and one arrival stay below the 200 rows at which a longer list is cut, so
        // the counts show the split alone. Share 0 puts the first remote thread at 0, share 1 at
        // 150, which is past the last one.
        h.inbox = streamTestInbox(150);
        h.inbox.arrivals = {streamTestArrival(1)};
        h.start(everything(), SyntheticSearchProvider(true, milliseconds(10), true, share, h.clock.sleep()));
        h.clock.advance(milliseconds(10));
        ASSERT_EQ(h.seen.size(), 2U);
        EXPECT_EQ(h.seen[1].search->provider, StreamTestProvider::included);
        // Arrivals are always local; with nothing stored the threads wait for the provider.
        EXPECT_EQ(h.ids(0).size(), share == 0 ? 1U : 151U);
        EXPECT_EQ(h.ids(1).size(), 151U);
        EXPECT_EQ(h.ids(1)[0], "arrival-1");
        EXPECT_EQ(h.ids(1)[1], "thread-0");
        EXPECT_EQ(h.providerRows(1), share == 0 ? 150U : 0U);
    }
}

TEST(SyntheticSearchStream, DeliversRefreshesInTheirOrder) {
    StreamHarness h;
    h.start(everything(), std::nullopt);
    ASSERT_EQ(h.seen.size(), 1U);
    EXPECT_EQ(h.seen[0].search->provider, StreamTestProvider::unavailable);
    for (int n = 1; n <= 4; ++n) {
        h.inbox.arrivals.push_back(streamTestArrival(n));
        // All four refreshes are queued before the loop runs, each with its own copy holding 1, 2,
        // 3 and 4 arrivals.
        h.stream->refresh(h.inbox);
    }
    h.clock.advance(Duration::zero());
    // A slow consumer may miss some, but never sees an older mailbox after a newer one.
    std::size_t arrivals = 0;
    for (std::size_t k = 1; k < h.seen.size(); ++k) {
        const auto rows = h.ids(k);
        const auto shown = static_cast<std::size_t>(std::count_if(
            rows.begin(), rows.end(), [](const std::string& id) { return id.starts_with("arrival-"); }));
        // Strictly greater, so a repeated mailbox state fails as well as an older one.
        EXPECT_GT(shown, arrivals);
        arrivals = shown;
    }
    // Skipping is allowed for the states in between, not for the last: the newest mailbox must
    // arrive.
    EXPECT_EQ(arrivals, 4U);
}

TEST(SyntheticSearchProvider, PresetsAnswerAfterTheirDelay) {
    const struct {
        const char* name;
        bool asksOnItsOwn;
        Duration delay;
        bool answer;
    } cases[] = {
        {"asks", true, milliseconds(900), true},
        {"offer", false, milliseconds(900), true},
        {"fails", false, milliseconds(900), false},
        {"slow", false, std::chrono::hours(1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asio::io_context io;
        VirtualClock clock{io};
        const auto provider = SyntheticSearchProvider::preset(c.name, clock.sleep());
        ASSERT_TRUE(provider);
        EXPECT_EQ(provider->asksOnItsOwn, c.asksOnItsOwn);
        // Exact comparison works because clamping leaves a value inside the range untouched, and
        // both sides come from the same literal.
        EXPECT_EQ(provider->localShare, 0.6);
        std::optional<bool> answer;
        Task::Body ask = [&]() -> asio::awaitable<void> { answer = co_await provider->answer(); };
        const Task task = Task::spawn(io.get_executor(), std::move(ask));
        clock.advance(c.delay - milliseconds(1));
        EXPECT_EQ(answer, std::nullopt);
        clock.advance(milliseconds(1));
        EXPECT_EQ(answer, c.answer);
    }
    // Names are matched with their case, so "Asks" is unknown. No clock is needed, as an unknown
    // name gives no provider that could sleep.
    for (const char* other : {"", "Asks", "never"}) EXPECT_FALSE(SyntheticSearchProvider::preset(other, {}));
}

TEST(SyntheticSearchProvider, AnswersEvenWhenItsSleepIsCancelled) {
    asio::io_context io;
    VirtualClock clock{io};
    const auto provider = SyntheticSearchProvider::preset("fails", clock.sleep());
    std::optional<bool> answer;
    Task::Body ask = [&]() -> asio::awaitable<void> { answer = co_await provider->answer(); };
    const Task task = Task::spawn(io.get_executor(), std::move(ask));
    clock.advance(milliseconds(100));
    // Cancelled at 100 ms of a 900 ms sleep, so an answer after this can only come from the sleep
    // ending early.
    task.cancel();
    clock.advance(Duration::zero());
    // An empty optional does not equal false, so this holds only if an answer was really given.
    EXPECT_EQ(answer, false);
}

TEST(SyntheticSearchProvider, ClampsTheLocalShare) {
    const struct {
        double given;
        double kept;
    } cases[] = {{-0.5, 0}, {0, 0}, {0.25, 0.25}, {1, 1}, {1.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // NaN needs its own case: all ordered comparisons with it are false, so a plain
        // `std::clamp` would hand it back unchanged.
        EXPECT_EQ(SyntheticSearchProvider(c.given, false, {}).localShare, c.kept);
    }
}

}  // namespace
}  // namespace velmo
