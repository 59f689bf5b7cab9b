/*
 * Runs streamOutgoingResults as a real task over feeds the tests control, stepping its io_context
 * by hand. The fixture's start joins a status stream, a draft list and a clock into one feed and
 * spawns the search; next then runs the context until a snapshot or the end of the stream arrives.
 * The tests yield to, finish or fail the status feed and check the snapshots, the draft reads and
 * how the task ended.
 */
#include "ui/sources/outgoing_search.hpp"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using StatusList = std::vector<ComposeSendStatus>;

ComposeSendStatus outgoingStreamSend(std::string id, std::chrono::system_clock::time_point at) {
    ComposeSendStatus status;
    status.id = id;
    status.draftID = "d-" + id;
    status.accountID = "acc";
    status.subject = "Send " + id;
    status.phase = ComposeSendPhase::scheduled(at);
    status.scheduledFor = at;
    return status;
}

// One outgoing search over a hand-fed status list, started as a source starts it: its task is
// cancelled when the consumer stops listening.
struct OutgoingSearchStreamTest : ::testing::Test {
    // Store reads hand their answers back from the blocking pool: the executor waits out those
    // hand-overs before its context goes.
    ManualMainExecutor main;
    // Refers into `main`, so it must be declared after it.
    asio::io_context& io = main.context();
    std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(1'800'000'000s);
    std::vector<ComposeDraft> drafts;
    std::atomic<int> draftReads = 0;
    std::optional<AsyncStream<StatusList>::Continuation> statusFeed;
    std::optional<AsyncStream<StatusList>> statusStream;
    std::atomic<bool> statusesReleased = false;
    // Set once streamOutgoingResults has returned normally. A cancellation thrown out of it skips
    // the assignment, which is how the tests tell the two endings apart.
    std::atomic<bool> ended = false;

    // The search's task ends once its status list ends or it is cancelled, and resumes on `io` to
    // do so: `io` runs it to its end before it goes, or the task's frames outlive it.
    void TearDown() override {
        if (statusFeed) statusFeed->finish();
        // An io_context that ran out of work stays stopped, and run() would return at once without
        // this.
        io.restart();
        io.run();
    }

    InboxStream<ThreadListSnapshot> start(SearchScope scope, std::string text = "") {
        auto made = AsyncStream<StatusList>::make();
        statusFeed.emplace(made.second);
        statusFeed->onTermination([this] { statusesReleased = true; });
        // The feed's `statuses` moves this stream out, so it can be opened once per call of start.
        statusStream.emplace(std::move(made.first));

        OutgoingSearchFeed feed{
            .drafts = [this]() -> asio::awaitable<std::vector<ComposeDraft>> {
                ++draftReads;
                // Answers with the fixture's list as it stands at this read, so a test can change
                // `drafts` between two status lists.
                co_return drafts;
            },
            .statuses = [this] { return std::move(*statusStream); },
            .clock = [this] { return now; },
        };
        ThreadQuery query;
        query.search = ThreadSearch{text, scope, false};
        const ResolvedSearch resolved(text, scope, {});
        auto pair = InboxStream<ThreadListSnapshot>::make();
        const InboxStream<ThreadListSnapshot>::Continuation snapshots = pair.second;
        auto body = [this, query, resolved, snapshots, feed = std::move(feed)]() -> asio::awaitable<void> {
            co_await streamOutgoingResults(query, resolved, ListPhase::ready(false), snapshots, feed);
            ended = true;
            snapshots.finish();
        };
        const Task task = Task::spawn(main.executor(), std::move(body));
        // Ties the task to its consumer: destroying the returned stream triggers this handler. A
        // caller must therefore hold on to the stream for as long as the search should run.
        snapshots.onTermination([task] { task.cancel(); });
        return std::move(pair.first);
    }

    std::optional<ThreadListSnapshot> next(InboxStream<ThreadListSnapshot>& stream) {
        // The outer optional says whether an answer has come, the inner one whether it was a
        // snapshot or the end of the stream. With one level the loop could not tell an ended
        // stream from one still waiting.
        std::optional<std::optional<ThreadListSnapshot>> result;
        Task::spawn(main.executor(), [&]() -> asio::awaitable<void> { result.emplace(co_await stream.next()); });
        io.restart();
        while (!result && io.run_one() > 0) {
        }
        return result ? *result : std::nullopt;
    }

    static std::vector<std::string> subjects(const ThreadListSnapshot& snapshot) {
        std::vector<std::string> out;
        for (const auto& section : snapshot.sections) {
            for (const auto& row : section.threads) out.push_back(row.subject);
        }
        return out;
    }
};

TEST_F(OutgoingSearchStreamTest, ScheduledRowsComeWithTheFirstStatusListAndEachListRebuilds) {
    auto stream = start(SearchScope::scheduled());
    const auto first = next(stream);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->sections.empty());
    ASSERT_TRUE(first->search);
    EXPECT_TRUE(first->search->isMailboxComplete);
    EXPECT_EQ(first->search->provider, SearchSummary::Provider::unavailable);
    EXPECT_EQ(draftReads, 0) << "a scheduled search reads no drafts";

    // Given latest first, so "Send a" at one hour coming before "Send b" at two shows the rows
    // were sorted.
    statusFeed->yield({outgoingStreamSend("b", now + 2h), outgoingStreamSend("a", now + 1h)});
    const auto second = next(stream);
    ASSERT_TRUE(second);
    EXPECT_EQ(subjects(*second), (std::vector<std::string>{"Send a", "Send b"}));

    // Each list replaces the one before, so leaving "a" out removes its row.
    statusFeed->yield({outgoingStreamSend("b", now + 2h)});
    EXPECT_EQ(subjects(*next(stream)), (std::vector<std::string>{"Send b"}));

    // The status list ending ends the results; the caller finishes the stream.
    statusFeed->finish();
    EXPECT_FALSE(next(stream));
    EXPECT_TRUE(ended);
}

TEST_F(OutgoingSearchStreamTest, DraftsAreReadAgainForEveryStatusListWithTheClockReadAfresh) {
    ComposeDraft draft;
    draft.id = "n1";
    draft.accountID = "acc";
    draft.subject = "Budget";
    drafts = {draft};
    auto stream = start(SearchScope::drafts(), "budget");
    const auto first = next(stream);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->sections.size(), 1u);
    EXPECT_EQ(first->sections[0].threads[0].lastDate, now);

    now += 5min;
    draft.subject = "Budget notes";
    drafts.push_back(draft);
    // The copy needs an id of its own: the status further down names n1 and would hide both drafts
    // if they shared it.
    drafts[1].id = "n2";
    // An empty list still counts as an element. It hides no draft, but it makes the search read
    // the drafts and the clock again.
    statusFeed->yield({});
    const auto second = next(stream);
    ASSERT_TRUE(second);
    EXPECT_EQ(subjects(*second), (std::vector<std::string>{"Budget", "Budget notes"}));
    EXPECT_EQ(second->sections[0].threads[0].lastDate, now);
    // One read for the first snapshot and one for the empty status list.
    EXPECT_EQ(draftReads, 2);

    // A draft on its way out leaves the results.
    ComposeSendStatus leaving = outgoingStreamSend("s", now);
    leaving.draftID = "n1";
    statusFeed->yield({leaving});
    EXPECT_EQ(subjects(*next(stream)), (std::vector<std::string>{"Budget notes"}));
}

TEST_F(OutgoingSearchStreamTest, TheConsumerLeavingEndsTheTaskAndReleasesTheStatusList) {
    {
        auto stream = start(SearchScope::scheduled());
        ASSERT_TRUE(next(stream));
        // Takes the search past its first snapshot and into the status loop before the consumer
        // leaves.
        statusFeed->yield({});
        ASSERT_TRUE(next(stream));
    }
    // The stream went with the scope above, which asked for the cancellation; the context has to
    // run for the task to act on it.
    io.restart();
    io.run();
    EXPECT_TRUE(statusesReleased);
    EXPECT_FALSE(ended) << "a cancelled search returns by its cancellation";
    EXPECT_FALSE(statusFeed->yield({})) << "nobody listens to the status list any more";
}

TEST_F(OutgoingSearchStreamTest, AFailedStatusListEndsTheResultsQuietly) {
    auto stream = start(SearchScope::scheduled());
    ASSERT_TRUE(next(stream));
    statusFeed->fail(std::make_exception_ptr(std::runtime_error("observation failed")));
    EXPECT_FALSE(next(stream));
    EXPECT_TRUE(ended);
    // The failure stops at the log, so the consumer sees a plain end with no cause attached.
    EXPECT_EQ(stream.endCause(), nullptr);
}

}  // namespace
}  // namespace velmo
