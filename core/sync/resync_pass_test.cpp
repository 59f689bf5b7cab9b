// The resync pass against the loopback fake Gmail, with a real SQLite file.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_error.hpp"

namespace velmo {
namespace {

// The path of the thread listing; a single thread is at this path, a slash and its id.
constexpr const char* kResyncTestThreads = "/gmail/v1/users/me/threads";

// A time of this machine's clock `days` ago, for mail inside or outside the recent window.
std::int64_t resyncTestDaysAgo(int days) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The days are widened before multiplying: 400 days are 34,560,000,000 milliseconds, more than
    // a 32-bit int holds.
    return now.count() - std::int64_t{days} * 24 * 3600 * 1000;
}

// Each test starts with a filled fake mailbox, a new engine and INBOX as the account's one inbox
// label. The helpers change either the fake's side or the local store, so that a test can make the
// two disagree before it runs a pass.
class ResyncPassTest : public detail::FakeGmailEngineFixture {
protected:
    // The inbox_label row is what makes a resync list the inbox; without it only recent mail is
    // listed.
    ResyncPassTest() {
        server.mailbox().addSample();  // inbox threads t1, t2 and t3 of 2025
        makeEngine();
        writeSql("INSERT INTO inbox_label (account_id, label_id, stack) VALUES ('" + std::string(kAccountID) +
                 "', 'INBOX', 'mustSee')");
    }

    // Adds a one-message thread to the fake; its history id.
    std::string addThread(const std::string& threadID, std::vector<std::string> labels, std::int64_t date) {
        server.mailbox().addMessage({.id = "m-" + threadID,
                                     .threadId = threadID,
                                     .labelIds = std::move(labels),
                                     .headers = {{"From", "Eve <eve@example.org>"}, {"Subject", threadID}},
                                     .text = "Hello\r\n",
                                     .internalDate = date});
        // Read straight after the message was added, so a test can store the thread locally under
        // the marker the fake has for it.
        return server.mailbox().historyId();
    }
    // Stores the thread as this device last saw it: in the inbox, with the given history id.
    void storeInboxThread(const std::string& threadID, const std::string& historyID) {
        // The message carries the same history id as its thread, and the thread is marked
        // complete. With the fake's current id this copy looks unchanged, although its label may
        // be out of date.
        RemoteMessage message{.id = "m-" + threadID,
                              .threadID = threadID,
                              .labelIDs = {"INBOX"},
                              .historyID = historyID,
                              .date = Timestamp{5}};
        auto store = [&](SyncWriter& writer) {
            writer.writeThread(
                RemoteThread{.id = threadID, .historyID = historyID, .messages = {message}, .isComplete = true});
        };
        run(engine->withWriter(account(), store));
    }
    int fetchesOf(const std::string& threadID) { return asked("GET", std::string(kResyncTestThreads) + "/" + threadID); }
    // The position as one text, with a dash for each NULL: "3 delta - 7 -" is history id 3, state
    // delta, no error, backfill page 7 and a walk not finished.
    std::string positionColumns() {
        return texts("SELECT coalesce(history_id, '-') || ' ' || sync_state || ' ' || coalesce(sync_error, '-') || ' ' || "
                     "coalesce(backfill_page, '-') || ' ' || coalesce(backfill_done_at, '-') FROM account")
            .front();
    }
    // Each listing of threads as "<labelIds>|<q>".
    std::vector<std::string> listings() {
        // The path must match exactly, which leaves out fetches of single threads. A missing
        // parameter becomes empty text, so the inbox listing reads "INBOX|".
        std::vector<std::string> seen;
        for (const FakeRequest& request : server.requests()) {
            if (request.method != "GET" || request.path != kResyncTestThreads) continue;
            const std::vector<std::string> labels = request.queryValues("labelIds");
            const std::vector<std::string> q = request.queryValues("q");
            seen.push_back((labels.empty() ? "" : labels.front()) + "|" + (q.empty() ? "" : q.front()));
        }
        return seen;
    }
    void failThread(const std::string& threadID, int status, const std::string& reason) {
        // Queues one answer, so a fetch that is tried several times needs as many calls. The
        // reason in the body is what tells throttling from other refusals in these tests.
        server.enqueue(FakeAnswer{.path = std::string(kResyncTestThreads) + "/" + threadID,
                                  .status = status,
                                  .body = R"({"error":{"code":)" + std::to_string(status) +
                                          R"(,"message":"refused","errors":[{"reason":")" + reason + R"("}]}})"});
    }
    // The error the pass ended with, or none when it succeeded. Exceptions of other types go
    // through and fail the test.
    std::optional<SyncError> resyncError() {
        try {
            (void)run(engine->resync(account()));
        } catch (const SyncError& error) {
            return error;
        }
        return std::nullopt;
    }
};

TEST_F(ResyncPassTest, ListsInboxAndRecentMailAndConfirmsTheLocalInboxWithAFreshHistoryID) {
    // 400 days is outside the window of 30 days, so t6 is in no listing, while t4, one day old, is
    // in the recent one.
    const std::string archivedHistory = addThread("t6", {"Label_1"}, resyncTestDaysAgo(400));
    const std::string recentHistory = addThread("t4", {"Label_1"}, resyncTestDaysAgo(1));
    addThread("t5", {"INBOX"}, resyncTestDaysAgo(2));
    // Archived in Gmail while this device still shows them in the inbox, unchanged since: t6 no
    // listing names, t4 only the recent window does.
    storeInboxThread("t6", archivedHistory);
    // The stored marker equals the fake's, so t4 is fetched below only because the pass drops the
    // marker from its reference.
    storeInboxThread("t4", recentHistory);
    // Fills each column the finishing write must reset, so that the check of the position below
    // can tell whether it did.
    writeSql("UPDATE account SET history_id = NULL, sync_state = 'error', sync_error = 'incomplete', "
             "backfill_page = '7', backfill_done_at = 99");
    const std::string profileHistory = server.mailbox().historyId();

    const SyncReport report = run(engine->resync(account()));

    EXPECT_EQ(report.kind, SyncReport::Kind::resync);
    EXPECT_EQ(report.historyID, profileHistory);
    EXPECT_EQ(report.labels, 11);
    // The sample's t1, t2 and t3, and t5 from the inbox, t4 from recent mail and t6 from the local
    // inbox.
    EXPECT_EQ(report.threadsWritten, 6);
    EXPECT_EQ(report.changeRecords, 0);
    std::vector<std::string> phases;
    for (const SyncPhase& phase : report.phases) phases.push_back(phase.name);
    EXPECT_EQ(phases, (std::vector<std::string>{"profile and labels", "list", "fetch and store", "store"}));

    EXPECT_EQ(listings(), (std::vector<std::string>{"INBOX|", "|newer_than:30d"}));
    EXPECT_EQ(fetchesOf("t5"), 1) << "listed in the inbox and as recent mail, handed over once";
    EXPECT_EQ(fetchesOf("t6"), 1) << "an unlisted local inbox thread is fetched by id";
    EXPECT_EQ(fetchesOf("t4"), 1) << "a recent-only listing does not confirm the local inbox";
    // Both threads archived in Gmail, t4 and t6, have left the local inbox, and the four that
    // Gmail lists there have stayed.
    EXPECT_EQ(texts("SELECT id || ' ' || in_inbox FROM thread ORDER BY id"),
              (std::vector<std::string>{"t1 1", "t2 1", "t3 1", "t4 0", "t5 1", "t6 0"}));
    EXPECT_EQ(positionColumns(), profileHistory + " idle - - -") << "the walk of older mail starts over";
    EXPECT_EQ(number("SELECT count(*) FROM label WHERE id = 'Label_1'"), 1);
    EXPECT_TRUE(run(engine->hasRefreshedLabels()));
}

TEST_F(ResyncPassTest, WithoutInboxLabelsOnlyRecentMailIsListedAndAnotherMailboxStopsThePass) {
    writeSql("DELETE FROM inbox_label");
    (void)run(engine->resync(account()));
    EXPECT_EQ(listings(), (std::vector<std::string>{"|newer_than:30d"}));

    writeSql("UPDATE account SET email = 'ANN@Example.com'");
    EXPECT_EQ(resyncError(), std::nullopt) << "the letter case of the address does not matter";

    // The known history id shows that the failed pass leaves it alone. The state still becomes
    // delta, because it is set before the profile is asked for.
    writeSql("UPDATE account SET email = 'bob@example.com', history_id = '1'");
    EXPECT_EQ(resyncError(), SyncError::accountMismatch());
    EXPECT_EQ(positionColumns(), "1 delta - - -") << "the state moved, nothing else";
}

// Both cases run on one database, in this order. Four throttled passes come first; had they
// counted as failures, the first pass of the second case would already pass the threads over
// instead of ending with incomplete(2).
TEST_F(ResyncPassTest, FailedThreadsKeepTheOldPositionUntilTheyHaveFailedThreePassesInARow) {
    writeSql("UPDATE account SET history_id = '3', backfill_page = '7'");
    // Only t1 has a local copy, t3 has none, so the end of the test shows what passing over does
    // to each.
    storeInboxThread("t1", "1");  // an old copy of one of the failing threads
    const struct {
        const char* name;
        int status;
        const char* reason;
        // With fewer queued answers than tries, a later try would get the thread and the pass
        // would not fail.
        int answers;  // per failing thread and pass; a throttled fetch is tried three times
        std::vector<std::optional<SyncError>> passes;
    } cases[] = {
        {"throttled threads are never passed over", 429, "rateLimitExceeded", 3,
         {SyncError::provider(SyncProblem::rateLimited), SyncError::provider(SyncProblem::rateLimited),
          SyncError::provider(SyncProblem::rateLimited), SyncError::provider(SyncProblem::rateLimited)}},
        {"threads that keep failing are passed over on the third pass", 500, "backendError", 1,
         {SyncError::incomplete(2), SyncError::incomplete(2), std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t pass = 0; pass < c.passes.size(); ++pass) {
            SCOPED_TRACE(pass + 1);
            // The new engine has no counts in memory, so the third failure is recognised only if
            // the earlier two were saved and loaded.
            makeEngine();  // a restart goes on counting
            for (int answer = 0; answer < c.answers; ++answer) {
                failThread("t1", c.status, c.reason);
                failThread("t3", c.status, c.reason);
            }
            EXPECT_EQ(resyncError(), c.passes[pass]);
            // The last pass expects no error and does move the position, which is checked after
            // the loop.
            if (c.passes[pass]) {
                EXPECT_EQ(positionColumns(), "3 delta - 7 -") << "the old position stays";
            }
        }
    }
    EXPECT_EQ(positionColumns(), server.mailbox().historyId() + " idle - - -");
    // A 1 marks a thread without a history id: t1 lost its marker when it was passed over, t2 was
    // stored normally, and t3 never got a row.
    EXPECT_EQ(texts("SELECT id || ' ' || (history_id IS NULL) FROM thread ORDER BY id"),
              (std::vector<std::string>{"t1 1", "t2 0"}))
        << "t3 is left to the walk of older mail; the stored copy of t1 is fetched again by the next change pass";
}

}  // namespace
}  // namespace velmo
