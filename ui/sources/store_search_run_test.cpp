/*
 * Drives search runs against a real store with scripted provider searchers and a virtual clock, so
 * that settle waits and answer delays pass only when a test advances the time. Most tests start a
 * stream, pump the `io_context` by hand until a snapshot arrives, and check its provider state and
 * rows. Two tests build the run directly instead, to publish fetches in an order that a started
 * stream would not reliably produce. The store's readers work outside the context, so the helpers
 * poll in short real-time steps rather than running the context once.
 */
#include "ui/sources/store_search_run.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/queries/remote_mail_searching.hpp"
#include "core/queries/scripted_mail_searcher.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// 2026-11-01 12:00 UTC.
constexpr std::int64_t kRunNow = 1'793'534'400'000;
const WallTime kRunNowDate{std::chrono::milliseconds(kRunNow)};
constexpr auto kRunSettle = std::chrono::milliseconds(600);

// Stores two threads in one account whose mailbox is incomplete. Only r1 matches the text
// "report"; g1 has the subject "Lunch", so its presence in a result shows that the provider's
// answer was folded in.
class StoreSearchRunTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a", "ann@example.com");
        addThread("a", "r1", "Report", kRunNow);
        addThread("a", "g1", "Lunch", kRunNow - 60'000);
    }
    // The streams are gone by now: their tasks end their cancelled waits on the context, and
    // fetches still on a database reader finish, before the context is destroyed.
    void TearDown() override {
        settle();
        // `run` returns only when no work is left, and returns at once on a stopped context, hence
        // the restart. A task that is never cancelled would keep the teardown waiting here.
        io.restart();
        io.run();
    }

    // A thread needs all three rows to be found by text: the thread, one message and the index
    // entry. Sender and body stay empty, so only the subject can match.
    void addThread(const std::string& account, const std::string& id, const std::string& subject, std::int64_t date) {
        write([&](Connection& db) {
            db.execute("INSERT INTO thread (account_id, id, subject, snippet, participants, last_date, message_count, "
                       "is_unread, in_inbox, stack, has_attachment) "
                       "VALUES (:a, :id, :subject, '', '[]', :date, 1, 0, 1, 'mustSee', 0)",
                       {{":a", account}, {":id", id}, {":subject", subject}, {":date", date}});
            db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) "
                       "VALUES (:a, :m, :id, :date, 'loaded')",
                       {{":a", account}, {":m", id + "-m"}, {":id", id}, {":date", date}});
            // `lastInsertRowid` is read before this insert runs, so it is the message's row id,
            // and the index entry shares it. The message insert must therefore come directly
            // before.
            db.execute("INSERT INTO search_index (rowid, subject, sender, body, account_id, thread_id, message_id) "
                       "VALUES (:rowid, :subject, '', '', :a, :id, :m)",
                       {{":rowid", db.lastInsertRowid()}, {":subject", subject}, {":a", account}, {":id", id},
                        {":m", id + "-m"}});
        });
    }
    // Marks every account as complete. Tests that skip this get the incomplete mailbox, which
    // makes a run ask the provider unprompted.
    void completeMailbox() {
        write([](Connection& db) { db.execute("UPDATE account SET backfill_done_at = :now", {{":now", kRunNow}}); });
    }

    // No `ids` stands for a failed answer, while an empty vector is an answer that found nothing.
    // The delay passes on the virtual clock. A second call for the same account replaces its
    // searcher for streams started later.
    std::shared_ptr<ScriptedMailSearcher> searcher(const std::string& account,
                                               std::optional<std::vector<std::string>> ids,
                                               Duration delay = Duration::zero()) {
        auto made = std::make_shared<ScriptedMailSearcher>(account, std::move(ids), clock.sleep(), delay);
        searchers[account] = made;
        return made;
    }

    StoreSearchRun::Inputs inputs(bool withTransport = true) {
        std::optional<MailSearchTransport> transport;
        if (withTransport) {
            // The map is copied, so a stream keeps the searchers known at its start even if a test
            // clears or replaces them afterwards.
            auto known = searchers;
            transport = MailSearchTransport{
                .remote = [known](std::string accountID) -> asio::awaitable<std::shared_ptr<RemoteMailSearching>> {
                    const auto found = known.find(accountID);
                    co_return found == known.end() ? nullptr : found->second;
                },
                .settle = kRunSettle,
                .limit = 50,
            };
        }
        return StoreSearchRun::Inputs{.store = store,
                                      .labels = ActionLabels::gmail(),
                                      .transport = std::move(transport),
                                      .withMarks = false,
                                      .source = {},
                                      .executor = io.get_executor(),
                                      .clock = clock.clock(),
                                      .sleep = clock.sleep()};
    }

    // The stream is returned and the run's task lives behind its continuation, so dropping the
    // returned stream cancels the search.
    InboxStream<ThreadListSnapshot> start(ThreadSearch search, std::optional<StoreSearchRun::Inputs> given = {}) {
        auto made = InboxStream<ThreadListSnapshot>::make();
        ThreadQuery query;
        query.search = search;
        StoreSearchRun::start(query, search, given ? std::move(*given) : inputs(), made.second);
        return std::move(made.first);
    }

    template <class Stream>
    std::optional<ThreadListSnapshot> next(Stream& stream) {
        // The outer optional tells whether the wait is over, the inner one whether the stream gave
        // a snapshot or ended. An error thrown by the wait leaves through the context's run call
        // and fails the test.
        std::optional<std::optional<ThreadListSnapshot>> result;
        auto wait = [&stream, &result]() -> asio::awaitable<void> { result.emplace(co_await stream.next()); };
        asio::co_spawn(io, std::move(wait), [](std::exception_ptr error) {
            if (error) std::rethrow_exception(error);
        });
        while (!result) runContext();
        return std::move(*result);
    }
    // The next snapshot whose provider state is not `searching`.
    std::optional<ThreadListSnapshot> nextSettled(InboxStream<ThreadListSnapshot>& stream) {
        // The end of the stream is returned too, as an empty optional, so a search that ends early
        // does not loop here.
        for (;;) {
            auto snapshot = next(stream);
            if (!snapshot || snapshot->search->provider != SearchSummary::Provider::searching) return snapshot;
        }
    }
    void runContext() {
        // The 2 ms are real time and do not move the virtual clock. Running out of work stops the
        // context, and without the restart the next call would return without running anything.
        io.run_for(std::chrono::milliseconds(2));
        io.restart();
    }
    // Lets the tasks on the context and the database readers settle without moving the clock.
    void settle() {
        // At most 25 steps of 2 ms, about 50 ms of real time; a step ends sooner when the context
        // has no work.
        for (int i = 0; i < 25; ++i) runContext();
    }

    // Declared before the clock, which is built on it and so has to be destroyed first.
    asio::io_context io;
    VirtualClock clock{io, kRunNowDate};
    std::map<std::string, std::shared_ptr<RemoteMailSearching>> searchers;
};

std::vector<std::string> searchRunRowIDs(const ThreadListSnapshot& snapshot) {
    // Only the first section is read; a snapshot without sections, such as a failed one, gives no
    // ids.
    std::vector<std::string> ids;
    if (snapshot.sections.empty()) return ids;
    for (const auto& row : snapshot.sections[0].threads.toVector()) ids.push_back(row.id.threadID);
    return ids;
}

// Every case sets `asksProvider` and has a transport and a searcher, so neither a missing request
// nor a missing searcher explains the silence: the search itself has to rule the provider out.
TEST_F(StoreSearchRunTest, SearchesThatCannotWidenNeverAskTheProvider) {
    const auto asked = searcher("a", std::vector<std::string>{"g1"});
    const struct {
        const char* name;
        ThreadSearch search;
        bool isResting;
    } cases[] = {
        {"empty text", {"", SearchScope::allMail(), true}, true},
        {"sent", {"report", SearchScope::sent(), true}, false},
        {"trash", {"report", SearchScope::trash(), true}, false},
        {"an unknown place", {"report in:nowhere", SearchScope::allMail(), true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = start(c.search);
        const auto snapshot = next(stream);
        ASSERT_TRUE(snapshot && snapshot->search);
        EXPECT_EQ(snapshot->search->isResting, c.isResting);
        EXPECT_EQ(snapshot->search->provider, SearchSummary::Provider::unavailable);
        // Five seconds is well past the 600 ms settle time, so a provider task started by mistake
        // would have asked by now. The searcher is shared by all cases and its count must stay 0
        // throughout.
        clock.advance(std::chrono::seconds(5));
        settle();
        EXPECT_EQ(asked->calls.load(), 0);
    }
}

// With the mailbox complete and no request from the user, `decideProvider` reaches its last
// branch: the provider is offered, no task starts, and the list holds the local match alone.
TEST_F(StoreSearchRunTest, ACompleteMailboxOffersTheProviderWithoutAsking) {
    completeMailbox();
    const auto asked = searcher("a", std::vector<std::string>{"g1"});
    auto stream = start({"report", SearchScope::allMail(), false});
    const auto snapshot = next(stream);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->search->provider, SearchSummary::Provider::available);
    EXPECT_EQ(searchRunRowIDs(*snapshot), std::vector<std::string>{"r1"});
    clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(asked->calls.load(), 0);

    // Without a search transport, or without a searcher for the account, Gmail is unavailable.
    auto local = start({"report", SearchScope::allMail(), true}, inputs(false));
    EXPECT_EQ(next(local)->search->provider, SearchSummary::Provider::unavailable);
    // Empties the map for the next stream only. That run has a transport which returns no searcher
    // for the account, the second way to end up unavailable.
    searchers.clear();
    auto unsearchable = start({"report", SearchScope::allMail(), true});
    EXPECT_EQ(next(unsearchable)->search->provider, SearchSummary::Provider::unavailable);
}

TEST_F(StoreSearchRunTest, AskingTheProviderSearchesAtOnceAndFoldsInItsThreads) {
    completeMailbox();
    // The id "unknown" has no stored thread, so it must add no row. The one-second delay holds the
    // answer back long enough to observe the searching state.
    const auto asked = searcher("a", std::vector<std::string>{"g1", "unknown"}, std::chrono::seconds(1));
    auto stream = start({"report", SearchScope::allMail(), true});
    const auto first = next(stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->search->provider, SearchSummary::Provider::searching);
    // The searcher has to be called and start its delay before the clock moves; advancing earlier
    // would leave it waiting for a second that has already passed.
    settle();
    EXPECT_EQ(asked->calls.load(), 1);  // no settle wait
    EXPECT_EQ(asked->lastLimit.load(), 50);

    clock.advance(std::chrono::seconds(1));
    const auto answered = nextSettled(stream);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->search->provider, SearchSummary::Provider::included);
    EXPECT_EQ(searchRunRowIDs(*answered), (std::vector<std::string>{"r1", "g1"}));
    EXPECT_TRUE(answered->sections[0].threads[1].match->isFromProvider);
}

// Account a always fails, and b decides the outcome: with no ids the thread list stays empty and
// the state is failed, with b1 it is included despite a's failure. The local match r1 remains in
// both cases.
TEST_F(StoreSearchRunTest, TheProviderStateFollowsTheMixOfAnswers) {
    addAccount("b", "bo@example.com");
    addThread("b", "b1", "Lunch", kRunNow - 120'000);
    const struct {
        const char* name;
        std::optional<std::vector<std::string>> second;
        SearchSummary::Provider provider;
        std::vector<std::string> rows;
    } cases[] = {
        {"one fails, the other finds nothing", std::vector<std::string>{}, SearchSummary::Provider::failed, {"r1"}},
        {"one fails, the other finds a thread", std::vector<std::string>{"b1"}, SearchSummary::Provider::included,
         {"r1", "b1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        searcher("a", std::nullopt);
        searcher("b", c.second);
        auto stream = start({"report", SearchScope::allMail(), true});
        const auto snapshot = nextSettled(stream);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->search->provider, c.provider);
        EXPECT_EQ(searchRunRowIDs(*snapshot), c.rows);
    }
}

// The mailbox is left incomplete and the user does not ask, so this is the path with the settle
// wait. The first stream ends within the wait, the second outlives it.
TEST_F(StoreSearchRunTest, AnIncompleteMailboxAsksAfterTheSettleTimeUnlessTheStreamEnds) {
    const auto asked = searcher("a", std::vector<std::string>{"g1"});
    {
        auto dropped = start({"report", SearchScope::allMail(), false});
        EXPECT_EQ(next(dropped)->search->provider, SearchSummary::Provider::searching);
    }
    // Lets the cancelled task unwind before the clock passes the end of its wait.
    settle();
    clock.advance(std::chrono::seconds(5));
    settle();
    EXPECT_EQ(asked->calls.load(), 0);

    auto stream = start({"report", SearchScope::allMail(), false});
    EXPECT_EQ(next(stream)->search->provider, SearchSummary::Provider::searching);
    // 600 - 1 = 599 ms have passed here, so nothing may have been asked; the further millisecond
    // completes the settle time exactly.
    clock.advance(kRunSettle - std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(asked->calls.load(), 0);
    clock.advance(std::chrono::milliseconds(1));
    const auto answered = nextSettled(stream);
    ASSERT_TRUE(answered);
    EXPECT_EQ(asked->calls.load(), 1);
    EXPECT_EQ(answered->search->provider, SearchSummary::Provider::included);
    EXPECT_FALSE(answered->search->isMailboxComplete);
}

TEST_F(StoreSearchRunTest, AFetchOfAnOlderProviderAnswerIsDropped) {
    auto made = InboxStream<ThreadListSnapshot>::make();
    // The run is never started, so its only fetches are the two published by hand, and nothing
    // else can yield to the stream.
    const auto run = std::make_shared<StoreSearchRun>(ThreadQuery{}, ThreadSearch{"report"}, inputs(), made.second);
    StoreSearchFetch answered;
    answered.providerVersion = 1;
    answered.rows.push_back(ThreadSummary{.id = {"a", "g1"}});
    StoreSearchFetch older;
    older.providerVersion = 0;

    run->publish(answered);
    // Version 0 is below the published 1, so this call returns before yielding. Had it gone
    // through, the snapshot read below would have no rows instead of g1.
    run->publish(older);
    ASSERT_NE(run->state().latest, nullptr);
    EXPECT_EQ(run->state().latest->providerVersion, 1);
    const auto snapshot = next(made.first);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(searchRunRowIDs(*snapshot), std::vector<std::string>{"g1"});
}

TEST_F(StoreSearchRunTest, AFetchMadeBeforeGmailsAnswerStillShowsTheSearchGoingOn) {
    searcher("a", std::vector<std::string>{"g1"});
    // A stream that keeps every snapshot: the interface's keeps only the newest, so the older
    // fetch's snapshot could be replaced before this test reads it.
    auto made = AsyncStream<ThreadListSnapshot>::make();
    const ThreadSearch search{"report", SearchScope::allMail(), true};
    ThreadQuery query;
    query.search = search;
    const auto run = std::make_shared<StoreSearchRun>(query, search, inputs(), made.second);
    // Read before the run starts, while the answer is still at version 0, and kept back to be
    // published late.
    StoreSearchFetch older = read([&](Connection& db) { return run->fetch(db); });
    const Task task = Task::spawn(io.get_executor(), [run]() -> asio::awaitable<void> { co_await run->run(); });
    // Step the context until the answer is in the run's state but its own fetch is not yet
    // published: the moment a database change's fetch can still be on its way.
    while (run->state().answer.version == 0) io.run_one_for(std::chrono::milliseconds(2));
    ASSERT_EQ(run->state().provider, SearchSummary::Provider::included);
    ASSERT_TRUE(run->state().latest == nullptr || run->state().latest->providerVersion == 0);
    // The state already says included, but this fetch has version 0 against the answer's 1, so its
    // snapshot must say searching.
    run->publish(std::move(older));

    std::vector<ThreadListSnapshot> seen;
    while (seen.empty() || seen.back().search->provider == SearchSummary::Provider::searching) {
        const auto snapshot = next(made.first);
        ASSERT_TRUE(snapshot);
        seen.push_back(*snapshot);
    }
    // Every snapshot without Gmail's row says the search is still going on; the first that says
    // the answer is included holds it.
    EXPECT_GE(seen.size(), 2u);
    EXPECT_EQ(searchRunRowIDs(seen.back()), (std::vector<std::string>{"r1", "g1"}));
    // Nothing links this task to the stream's end, because the test did not go through `start`.
    // Left running, it could keep the teardown from finishing.
    task.cancel();
}

TEST_F(StoreSearchRunTest, AFailedFetchLeavesAFailedSnapshotAndTheCause) {
    // Without a transport no provider snapshot can come between the first result and the failure.
    auto stream = start({"report", SearchScope::allMail(), false}, inputs(false));
    const auto first = next(stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(searchRunRowIDs(*first), std::vector<std::string>{"r1"});

    // The rename makes the next fetch fail, since it reads the `thread` table. The update touches
    // `account`, an observed table, so that the search is certain to run again.
    write([](Connection& db) {
        db.execute("ALTER TABLE thread RENAME TO thread_elsewhere");
        db.execute("UPDATE account SET history_id = '9'");
    });
    const auto last = next(stream);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->phase, ListPhase::failed());
    EXPECT_TRUE(last->sections.empty());
    ASSERT_TRUE(last->search);
    // The terms come from the last published fetch, which `end` copies before it clears the rows.
    EXPECT_EQ(last->search->terms, std::vector<std::string>{"report"});
    // The stream ends without throwing from `next`; the fetch's error is kept as its end cause.
    EXPECT_FALSE(next(stream).has_value());
    EXPECT_NE(stream.endCause(), nullptr);
}

}  // namespace
}  // namespace velmo
