// The delta pass against the loopback fake Gmail, with a real SQLite file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/sync/delta_pass.hpp"
#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/detail/mailbox_agreement.hpp"
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

// Runs the delta pass against a fake Gmail server and a database file, and checks its reports, the
// stored rows and the order in which sync states were written. syncedEngine brings the account
// through an initial pass and then logs every later state write with a trigger. The tests change
// the fake mailbox or queue answers for single requests, run the pass and compare. Queued answers
// are used up by the requests they match, so a failure that should last has to be queued for each
// pass.
constexpr const char* kDeltaTestHistory = "/gmail/v1/users/me/history";
constexpr const char* kDeltaTestThreads = "/gmail/v1/users/me/threads/";

// A sleep that ends only when it is cancelled: every fetch is faster than it.
asio::awaitable<void> deltaTestEndlessSleep(Duration) {
    // The length only has to outlast a test. Cancelling makes the wait throw, which is how this
    // sleep ends.
    asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::hours(24));
    co_await timer.async_wait(asio::use_awaitable);
}

// Keeps the names in their order and leaves out the rest of each phase, so tests can compare which
// steps a pass went through.
std::vector<std::string> deltaTestPhases(const SyncReport& report) {
    std::vector<std::string> names;
    for (const SyncPhase& phase : report.phases) names.push_back(phase.name);
    return names;
}

class DeltaPassTest : public detail::FakeGmailEngineFixture {
protected:
    // The sample gives the tests t1 with two messages, and t2 and t3 with one each.
    DeltaPassTest() { server.mailbox().addSample(); }

    // An engine whose account went through the initial pass, whose waits are `sleep` (by default
    // one that outlasts every fetch).
    void syncedEngine(Sleep sleep = Sleep(deltaTestEndlessSleep)) {
        // Must be set before makeEngine, so that the new engine gets this sleep.
        configuration.sleep = std::move(sleep);
        makeEngine();
        (void)run(engine->initialPass(account()));
        // Every later change of the account's sync state, in order.
        writeSql("CREATE TEMP TABLE IF NOT EXISTS delta_states (state TEXT)");
        // A test may call this more than once. The table and trigger are then still there and have
        // logged the repeated initial pass, so the log is emptied last.
        writeSql("DELETE FROM delta_states");
        // SQLite fires this whenever an UPDATE names sync_state, even if the value stays the same,
        // so writing idle over idle is logged too. Temporary tables belong to the connection that
        // made them, which is why tests read the log with writerTexts.
        writeSql("CREATE TEMP TRIGGER IF NOT EXISTS delta_state_log AFTER UPDATE OF sync_state ON main.account "
                 "BEGIN INSERT INTO delta_states VALUES (new.sync_state); END");
    }
    void addMessage(const std::string& id, const std::string& threadID, std::vector<std::string> labels) {
        server.mailbox().addMessage({.id = id,
                                     .threadId = threadID,
                                     .labelIds = std::move(labels),
                                     .headers = {{"From", "Eve <eve@example.org>"}, {"Subject", "News " + id}},
                                     .text = "Hello\r\n",
                                     .internalDate = 1750000000000});
    }
    // Goes through the fake's own modify request, so the mailbox changes as it would for a client
    // and the next delta pass has a change to find.
    void modifyThread(const std::string& threadID, const std::string& body) {
        (void)server.mailbox().handle(FakeRequest{.method = "POST",
                                                  .target = {},
                                                  .path = kDeltaTestThreads + threadID + "/modify",
                                                  .query = {},
                                                  .headers = {},
                                                  .body = body});
    }
    // Fails a single whole fetch of this thread with status 500. The request after it is answered
    // from the mailbox again.
    void failThread(const std::string& threadID) {
        server.enqueue(FakeAnswer{.path = kDeltaTestThreads + threadID,
                                  .status = 500,
                                  .body = R"({"error":{"code":500,"message":"Backend Error","errors":[{"reason":"backendError"}]}})"});
    }
    // The dash stands for a null history id, so that a test can compare it as text.
    std::string accountHistory() { return texts("SELECT coalesce(history_id, '-') FROM account").front(); }
    // Returns the error as a value so tests can compare it; no value means the pass finished.
    // Exceptions of other types are not caught and fail the test.
    std::optional<SyncError> deltaError() {
        try {
            (void)run(engine->deltaPass(account()));
        } catch (const SyncError& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(DeltaPassTest, AppliesEachPageOfChangesInOneWriteAndMovesTheHistoryID) {
    syncedEngine();
    server.mailbox().addLabel("Label_9", "Receipts");
    addMessage("m20", "t1", {"INBOX", "UNREAD"});     // a reply in a stored thread
    addMessage("m21", "t7", {"INBOX", "Label_9"});    // a new thread with a label not stored yet
    modifyThread("t2", R"({"removeLabelIds":["INBOX"]})");  // archived

    const SyncReport report = run(engine->deltaPass(account()));

    EXPECT_EQ(report.kind, SyncReport::Kind::delta);
    // Two added messages and one removed label make three records.
    EXPECT_EQ(report.changeRecords, 3);
    EXPECT_EQ(report.messagesWritten, 2);
    EXPECT_EQ(report.labels, 0) << "labels fetched with a page do not count";
    EXPECT_EQ(report.historyID, server.mailbox().historyId());
    // The label list was fetched as part of the page, so it belongs to "fetch". The separate
    // "labels" phase shows up in tests that run the delta pass on a newly made engine, not on one
    // that did the initial pass.
    EXPECT_EQ(deltaTestPhases(report), (std::vector<std::string>{"changes", "fetch", "store"}));
    EXPECT_EQ(accountHistory(), server.mailbox().historyId());
    // t1 went from two messages to three, t2 left the inbox, t3 is untouched and t7 is new.
    EXPECT_EQ(texts("SELECT id || ' ' || in_inbox || ' ' || message_count FROM thread ORDER BY id"),
              (std::vector<std::string>{"t1 1 3", "t2 0 1", "t3 1 1", "t7 1 1"}));
    EXPECT_EQ(number("SELECT count(*) FROM label WHERE id = 'Label_9'"), 1);
    // A single idle means that one write covered all three changes, and that the indicator never
    // got to show its state.
    EXPECT_EQ(writerTexts("SELECT state FROM delta_states"), std::vector<std::string>{"idle"});

    // Nothing new, the stored history id and an idle account: no write at all.
    const SyncReport quiet = run(engine->deltaPass(account()));
    EXPECT_EQ(quiet.changeRecords, 0);
    EXPECT_EQ(quiet.historyID, server.mailbox().historyId());
    EXPECT_EQ(deltaTestPhases(quiet), std::vector<std::string>{"changes"});
    // Still the one entry from the first pass. A second write would have added another idle, even
    // with the state unchanged.
    EXPECT_EQ(writerTexts("SELECT state FROM delta_states"), std::vector<std::string>{"idle"});
}

TEST_F(DeltaPassTest, NewMessagesOfAThreadStoredNewerThanTheirChangeAreNotWritten) {
    syncedEngine();
    // Far above any id the fake hands out here, so every change to t1 in this page is older than
    // the stored thread.
    writeSql("UPDATE thread SET history_id = '99999999' WHERE id = 't1'");
    addMessage("m20", "t1", {"INBOX"});
    addMessage("m21", "t3", {"INBOX"});
    const SyncReport report = run(engine->deltaPass(account()));
    EXPECT_EQ(report.messagesWritten, 1);
    // m20 was fetched as well but dropped as stale, while t3, handled in the same page, took its
    // message.
    EXPECT_EQ(texts("SELECT id FROM message WHERE id IN ('m20', 'm21')"), std::vector<std::string>{"m21"});
    // Passing over a stale group does not hold the page back, so the account still moves on.
    EXPECT_EQ(accountHistory(), server.mailbox().historyId());
}

TEST_F(DeltaPassTest, OnlyAFetchSlowerThanTheIndicatorsWaitShowsTheStateDelta) {
    const struct {
        const char* name;
        bool slowFetch;  // the indicator's wait ends at once and Gmail answers late
        std::vector<std::string> states;
    } cases[] = {
        {"fast", false, {"idle"}},
        {"slow", true, {"delta", "idle"}},
    };
    // Counts up to give t21 and t22: the mailbox lives through both cases, and each needs a thread
    // that is not stored yet.
    int threadNumber = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        syncedEngine(c.slowFetch ? clock.sleep() : Sleep(deltaTestEndlessSleep));
        const std::string threadID = "t" + std::to_string(++threadNumber);
        addMessage("m" + threadID, threadID, {"INBOX"});
        if (c.slowFetch) {
            // Gets the real answer first, so that the queued one differs from it only in being
            // late.
            const FakeGmailReply thread = server.mailbox().handle(
                FakeRequest{.method = "GET", .target = {}, .path = kDeltaTestThreads + threadID, .query = {}, .headers = {}, .body = {}});
            // The delay leaves the indicator time to write its state while the fetch is still
            // running.
            server.enqueue(FakeAnswer{.path = kDeltaTestThreads + threadID,
                                      .body = thread.body,
                                      .delay = std::chrono::milliseconds(1000)});
        }
        (void)run(engine->deltaPass(account()));
        EXPECT_EQ(number("SELECT count(*) FROM thread WHERE id = '" + threadID + "'"), 1);
        // The order matters as much as the content: delta after idle would leave the account
        // looking busy when the pass is over.
        EXPECT_EQ(writerTexts("SELECT state FROM delta_states"), c.states);
    }
}

TEST_F(DeltaPassTest, ThePageMarkerNeverMovesTheHistoryIDBackwards) {
    syncedEngine();
    // From here on the history id is set by the cases, which build on one another: the first
    // leaves 5000, the second moves it to 6000, and the last two start from there.
    writeSql("UPDATE account SET history_id = '5000'");
    const struct {
        const char* name;
        const char* marker;
        const char* state;
        const char* expectedHistory;
        std::vector<std::string> states;  // written by the pass
    } cases[] = {
        {"an older marker is not taken", "4000", "error", "5000", {"idle"}},
        {"a newer one is", "6000", "idle", "6000", {"idle"}},
        {"the same marker on an idle account writes nothing", "6000", "idle", "6000", {}},
        {"the same marker on an account in error settles it", "6000", "error", "6000", {"idle"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSql(std::string("UPDATE account SET sync_state = '") + c.state + "', sync_error = " +
                 (std::string(c.state) == "error" ? "'incomplete'" : "NULL"));
        // Must follow the update above, which the trigger has logged as well. What remains are the
        // writes of the pass.
        writeSql("DELETE FROM delta_states");
        // The answer has a marker and no changes, so it takes the path for pages without changes,
        // where only the marker, the account's state or an owed thread can cause a write.
        server.enqueue(FakeAnswer{.path = kDeltaTestHistory, .body = std::string(R"({"historyId":")") + c.marker + "\"}"});
        const SyncReport report = run(engine->deltaPass(account()));
        // The report repeats the marker Gmail gave. In the first case that is 4000, although the
        // account keeps 5000.
        EXPECT_EQ(report.historyID, c.marker);
        EXPECT_EQ(accountHistory(), c.expectedHistory);
        EXPECT_EQ(writerTexts("SELECT state FROM delta_states"), c.states);
        EXPECT_EQ(texts("SELECT sync_state || ' ' || coalesce(sync_error, '-') FROM account"),
                  std::vector<std::string>{"idle -"});
    }
}

TEST_F(DeltaPassTest, WithoutAUsableHistoryIDTheResyncReportStandsForThePass) {
    const struct {
        const char* name;
        bool clearHistory;
        bool expireOnSecondPage;
    } cases[] = {
        {"no history id", true, false},
        {"history expired at once", false, false},
        {"history expired on a later page", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        syncedEngine();
        if (c.clearHistory) writeSql("UPDATE account SET history_id = NULL");
        // The first page is empty but names a next one, so the pass has already begun its loop
        // when the next answer says the history has expired.
        if (c.expireOnSecondPage) {
            server.enqueue(FakeAnswer{.path = kDeltaTestHistory,
                                      .body = R"({"history":[],"nextPageToken":"next","historyId":")" +
                                              server.mailbox().historyId() + "\"}"});
        }
        // Without a history id the pass never asks for changes. An answer queued in that case
        // would stay behind and be taken by the next one.
        if (!c.clearHistory) {
            server.enqueue(FakeAnswer{.path = kDeltaTestHistory,
                                      .status = 404,
                                      .body = R"({"error":{"code":404,"message":"Requested entity was not found.",)"
                                              R"("errors":[{"reason":"notFound"}]}})"});
        }
        const SyncReport report = run(engine->deltaPass(account()));
        EXPECT_EQ(report.kind, SyncReport::Kind::resync);
        // These are the phases of the resync alone. The "changes" phase of a first page is not
        // carried over into its report.
        EXPECT_EQ(deltaTestPhases(report),
                  (std::vector<std::string>{"profile and labels", "list", "fetch and store", "store"}));
        EXPECT_EQ(accountHistory(), server.mailbox().historyId());
    }
}

TEST_F(DeltaPassTest, AThreadThatKeepsFailingHoldsThePageBackForTwoPassesAndIsSkippedOnTheThird) {
    syncedEngine();
    const std::string before = accountHistory();
    addMessage("m20", "t8", {"INBOX"});
    // Gmail serves t9 without trouble, but it shares the page with t8 and therefore has to wait
    // with it.
    addMessage("m21", "t9", {"INBOX"});
    // The limit is three failures in a row, so these two passes bring the count of t8 to 1 and 2.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        failThread("t8");
        EXPECT_EQ(deltaError(), SyncError::incomplete(1));
        EXPECT_EQ(accountHistory(), before) << "nothing of the page is written";
        EXPECT_EQ(number("SELECT count(*) FROM thread WHERE id IN ('t8', 't9')"), 0);
    }
    failThread("t8");
    EXPECT_EQ(deltaError(), std::nullopt);
    EXPECT_EQ(accountHistory(), server.mailbox().historyId());
    // t8 was never stored, so skipping it leaves no copy to mark for another fetch.
    EXPECT_EQ(texts("SELECT id FROM thread WHERE id IN ('t8', 't9')"), std::vector<std::string>{"t9"});

    // A failure that does not last is fetched again as usual.
    addMessage("m22", "t10", {"INBOX"});
    failThread("t10");
    // t10 starts with a count of its own at 1; that t8 was skipped before makes no difference.
    EXPECT_EQ(deltaError(), SyncError::incomplete(1));
    EXPECT_EQ(deltaError(), std::nullopt);
    EXPECT_EQ(number("SELECT count(*) FROM thread WHERE id = 't10'"), 1);
}

TEST_F(DeltaPassTest, AThreadPassedOverAcrossRestartsIsFetchedWholeByTheNextPassWithoutALaterChange) {
    syncedEngine();
    addMessage("m20", "t1", {"INBOX", "UNREAD"});  // a reply in a stored thread, fetched by itself
    // t1 is stored, so the plan asks for the new message alone and the failure has to hit the
    // message's path, not the thread's.
    const auto failReply = [this] {
        server.enqueue(FakeAnswer{.path = "/gmail/v1/users/me/messages/m20",
                                  .status = 500,
                                  .body = R"({"error":{"code":500,"message":"Backend Error","errors":[{"reason":"backendError"}]}})"});
    };
    const std::string thread = "SELECT coalesce(history_id, '-') || ' ' || message_count FROM thread WHERE id = 't1'";
    const std::string before = texts(thread).front();
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        failReply();
        EXPECT_EQ(deltaError(), SyncError::incomplete(1));
    }

    // A restarted engine goes on counting: the third failure passes the thread over. Its stored
    // copy loses its history id, and fetching it whole fails too for now.
    makeEngine();
    failReply();
    // Used in the same pass: after skipping the reply, the pass finds t1 without history id and
    // asks for the whole thread, which fails as well.
    failThread("t1");
    EXPECT_EQ(deltaError(), std::nullopt);
    EXPECT_EQ(accountHistory(), server.mailbox().historyId());
    // The dash shows that the history id was cleared, and the 2 that the reply is still missing.
    EXPECT_EQ(texts(thread), std::vector<std::string>{"- 2"}) << "was " << before;
    EXPECT_EQ(number("SELECT count(*) FROM sync_failure"), 0) << "the count ends with the page written";

    // Nothing names the thread again; the next pass of another restarted engine fetches it whole.
    makeEngine();
    // The new engine starts with an empty backoff, so t1 is due at once. The one before it would
    // have waited after its failed fetch.
    const SyncReport report = run(engine->deltaPass(account()));
    EXPECT_EQ(report.changeRecords, 0);
    // There is no "store" phase: the marker was the stored one, the account was idle and no thread
    // was owed. "labels" appears because this engine has not refreshed its list yet.
    EXPECT_EQ(deltaTestPhases(report), (std::vector<std::string>{"changes", "refetch", "labels"}));
    EXPECT_EQ(texts("SELECT id FROM message WHERE thread_id = 't1' AND id = 'm20'"), std::vector<std::string>{"m20"});
    EXPECT_EQ(number("SELECT count(*) FROM thread WHERE history_id IS NULL"), 0);
    const detail::MailboxSnapshot mailbox = detail::MailboxSnapshot::of(server.mailbox());
    // Compares the database with the whole mailbox, so damage to anything besides t1 would show up
    // too.
    EXPECT_EQ(store.readSync([&mailbox](Connection& db) {
        return detail::MailboxAgreement::differences(mailbox, db, std::string(kAccountID));
    }),
              std::vector<std::string>{});

    const SyncReport quiet = run(engine->deltaPass(account()));
    EXPECT_EQ(deltaTestPhases(quiet), std::vector<std::string>{"changes"}) << "nothing is left to fetch again";
}

TEST_F(DeltaPassTest, AThreadWithoutHistoryThatKeepsFailingIsAskedForAgainOnlyAfterAGrowingWait) {
    syncedEngine();
    const std::string thread = kDeltaTestThreads + std::string("t1");
    // The initial pass has fetched t1 as well. Taking this off leaves the requests made by the
    // delta passes.
    const int initialFetches = asked("GET", thread);
    // Each pass comes `later` after the one before, once the thread has lost its history id where
    // the row says so; then whether Gmail fails the thread, how often the passes asked for the
    // thread in all, and whether the thread is still without history id.
    using std::chrono::minutes;
    // The rows share one engine and one clock, so each depends on those before it. The second
    // failure comes at minute 1 and sets a wait of two minutes: the pass at minute 2 leaves the
    // thread alone, and the one at minute 3 asks for it.
    const struct {
        const char* name;
        bool losesHistory;
        minutes later;
        bool fails;
        int asked;
        bool withoutHistory;
    } passes[] = {
        {"the first fetch fails", true, minutes(0), true, 1, true},
        {"a pass within the minute leaves it alone", false, minutes(0), false, 1, true},
        {"after the minute it is asked again and fails again", false, minutes(1), true, 2, true},
        {"the wait has doubled", false, minutes(1), false, 2, true},
        {"after two minutes it is asked again and recovers", false, minutes(1), false, 3, false},
        {"a recovered thread is not fetched again", false, minutes(10), false, 3, false},
        {"it loses its history id again and fails", true, minutes(0), true, 4, true},
        {"the wait starts over at one minute", false, minutes(1), true, 5, true},
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        if (pass.losesHistory) writeSql("UPDATE thread SET history_id = NULL WHERE id = 't1'");
        wallClockMillis += std::chrono::duration_cast<std::chrono::milliseconds>(pass.later).count();
        // Queued only in rows where the thread is really asked for. A leftover failure would hit
        // the fetch of a later row.
        if (pass.fails) failThread("t1");
        EXPECT_EQ(deltaError(), std::nullopt) << "a failed whole fetch does not fail the pass";
        EXPECT_EQ(asked("GET", thread) - initialFetches, pass.asked);
        EXPECT_EQ(number("SELECT count(*) FROM thread WHERE id = 't1' AND history_id IS NULL"),
                  pass.withoutHistory ? 1 : 0);
    }
}

TEST_F(DeltaPassTest, TheEnginesPassesAreTheInitialPassThenTheDeltaPassWithItsLabelRefresh) {
    // Without this the engine's sync() and backfill() would not have the real passes to call, so
    // it comes before the first makeEngine.
    SyncEngine::installPasses(work);
    configuration.sleep = Sleep(deltaTestEndlessSleep);
    makeEngine();
    EXPECT_EQ(run(engine->sync()).kind, SyncReport::Kind::initial);

    makeEngine();  // a new engine refreshes the label list once
    const SyncReport first = run(engine->sync());
    EXPECT_EQ(first.kind, SyncReport::Kind::delta);
    EXPECT_EQ(first.labels, 12) << "Gmail's eleven and the \"Snoozed\" label the first pass made";
    // The mailbox has not changed since the initial pass, so no page is written and only the
    // refresh follows.
    EXPECT_EQ(deltaTestPhases(first), (std::vector<std::string>{"changes", "labels"}));
    const SyncReport second = run(engine->sync());
    // The refresh is tried once per engine, so a second pass on the same one reports no labels.
    EXPECT_EQ(second.labels, 0);
    EXPECT_EQ(deltaTestPhases(second), std::vector<std::string>{"changes"});

    // Goes through the third hook that installPasses sets.
    const BackfillReport walked = run(engine->backfill(0, true));
    EXPECT_TRUE(walked.isFinished);
}

TEST_F(DeltaPassTest, OwedThreadsAreDecidedAgainOnceNoPendingActionProtectsThem) {
    syncedEngine();
    const std::string account = "'" + std::string(kAccountID) + "'";
    // Both t1 and t2 have a finished or failed action and are therefore owed. The queued a3 still
    // protects t2, so only t1 can be decided.
    writeSql("INSERT INTO pending_action (id, account_id, kind, thread_id, created_at, state) VALUES "
             "('a1', " + account + ", 'archive', 't1', 0, 'done'), ('a2', " + account + ", 'archive', 't2', 0, 'failed'), "
             "('a3', " + account + ", 'archive', 't2', 0, 'queued')");
    (void)run(engine->deltaPass(this->account()));
    EXPECT_EQ(run(engine->owedRecompute()), std::set<std::string>{"t2"}) << "t2 is still protected";

    // a2 stays in the table, but the engine no longer reads it: t2 is still in its owed set from
    // the first pass. That alone makes the next pass write a page, although nothing else has
    // changed.
    writeSql("DELETE FROM pending_action WHERE id = 'a3'");
    (void)run(engine->deltaPass(this->account()));
    EXPECT_EQ(run(engine->owedRecompute()), std::set<std::string>{});
}

TEST_F(DeltaPassTest, StoredIDsAreReadFiveHundredToAStatement) {
    makeEngine();
    // The two stored ids fall into different chunks, id7 into the first and id1100 into the third,
    // so finding both shows that the results are put together.
    writeSql("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment) VALUES ('" + std::string(kAccountID) +
             "', 'id7', 0, 0, 0, 0, 'fyi', 0), ('" + std::string(kAccountID) + "', 'id1100', 0, 0, 0, 0, 'fyi', 0)");
    std::vector<std::string> ids;
    for (int index = 0; index < 1200; ++index) ids.push_back("id" + std::to_string(index));

    std::vector<std::string> statements;
    const std::set<std::string> found = store.readSync([&](Connection& db) {
        // For SQLITE_TRACE_STMT the third argument is the prepared statement. sqlite3_sql gives
        // its text with the placeholders unfilled, which is enough to count them.
        const auto record = [](unsigned, void* context, void* statement, void*) -> int {
            static_cast<std::vector<std::string>*>(context)->emplace_back(
                sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            return 0;
        };
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &statements);
        std::set<std::string> existing =
            DeltaPass::existingIDs(db, DeltaPass::StoredTable::thread, kAccountID, ids);
        // Runs while the trace is on, so the count of three below also shows that an empty list
        // sends no statement.
        EXPECT_TRUE(DeltaPass::existingIDs(db, DeltaPass::StoredTable::thread, kAccountID, {}).empty());
        // Switches the trace off before the connection is used elsewhere, as the callback holds a
        // pointer to the local vector.
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
        return existing;
    });
    EXPECT_EQ(found, (std::set<std::string>{"id1100", "id7"}));
    // An assert and not an expectation, because the loop below indexes three entries.
    ASSERT_EQ(statements.size(), 3u);
    const std::size_t counts[] = {500, 500, 200};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::string& sql = statements[index];
        // A list of n ids has n - 1 commas, and the rest of the statement has none: 499 commas
        // mean 500 ids.
        EXPECT_EQ(static_cast<std::size_t>(std::count(sql.begin(), sql.end(), ',')) + 1, counts[index]);
    }
}

}  // namespace
}  // namespace velmo
