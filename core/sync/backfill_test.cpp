// The walk of older mail against the loopback fake Gmail, with a real SQLite file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"

namespace velmo {
namespace {

// Compared whole to find listings; the fetch of one thread has its id appended, as in "/t2", and
// so does not match.
constexpr const char* kBackfillTestThreads = "/gmail/v1/users/me/threads";

// Gives each test an engine over the sample mailbox and an account whose inbox pass counts as
// done. The tests adjust the account row with SQL, run the walk, then compare the report, the row,
// the requested page tokens and the stored threads.
class BackfillTest : public detail::FakeGmailEngineFixture {
protected:
    BackfillTest() {
        server.mailbox().addSample();  // t3, t2 and t1, newest first
        // Puts each thread on a page of its own: the first page holds t3, token "1" leads to t2
        // and token "2" to t1.
        configuration.backfillPageSize = 1;
        makeEngine();
        // Without this date the walk throws notReady before it lists anything.
        writeSql("UPDATE account SET inbox_synced_at = 1");
    }

    BackfillReport walk(int pageLimit, bool untilDone) {
        BackfillReport report = run(engine->backfill(pageLimit, untilDone));
        // The elapsed time differs from run to run and would spoil the comparison of whole
        // reports.
        report.duration = {};
        return report;
    }
    // Walks to the end, so the page limit of 0 has no effect. An empty result means the walk
    // finished; an exception other than SyncError passes through and fails the test.
    std::optional<SyncError> walkError() {
        try {
            (void)run(engine->backfill(0, true));
        } catch (const SyncError& error) {
            return error;
        }
        return std::nullopt;
    }
    // backfill_page, backfill_done_at, sync_state, sync_phase, sync_error, threads_total.
    std::string rowColumns() {
        // In SQL a NULL operand makes the whole concatenation NULL, hence the "-" for empty
        // columns. "1 - idle backfill - 3" reads: next page token 1, not done, idle, in the
        // backfill phase, no error, three threads in total.
        return texts("SELECT coalesce(backfill_page, '-') || ' ' || coalesce(backfill_done_at, '-') || ' ' || "
                     "sync_state || ' ' || coalesce(sync_phase, '-') || ' ' || coalesce(sync_error, '-') || ' ' || "
                     "coalesce(threads_total, '-') FROM account")
            .front();
    }
    // The page token of each listing, "" for the first page.
    std::vector<std::string> listedTokens() {
        std::vector<std::string> tokens;
        for (const FakeRequest& request : server.requests()) {
            // Leaves out the fetches of single threads. The server's list of requests grows
            // through the whole test, so an expectation names the listings of earlier walks too.
            if (request.method != "GET" || request.path != kBackfillTestThreads) continue;
            const std::vector<std::string> token = request.queryValues("pageToken");
            tokens.push_back(token.empty() ? "" : token.front());
        }
        return tokens;
    }
};

// Takes one account row through the whole walk: refused before the inbox pass, one page, a limit
// of 0, the remaining pages, and a call after the end.
TEST_F(BackfillTest, WalksPageByPageKeepingItsPlaceOnTheAccountRow) {
    writeSql("UPDATE account SET inbox_synced_at = NULL");
    EXPECT_EQ(walkError(), SyncError::notReady());
    EXPECT_EQ(rowColumns(), "- - idle - - -") << "nothing moves before the inbox pass";

    writeSql("UPDATE account SET inbox_synced_at = 1, sync_state = 'error', sync_error = 'incomplete'");
    EXPECT_EQ(walk(1, false), (BackfillReport{.pages = 1, .threadsListed = 1, .threadsFetched = 1, .messagesWritten = 1}));
    EXPECT_EQ(rowColumns(), "1 - idle backfill - 3") << "an error state is lifted by a stored page";

    EXPECT_EQ(walk(0, false), BackfillReport{});
    EXPECT_EQ(listedTokens(), std::vector<std::string>{""}) << "no page is listed with a limit of 0";

    // Continues at the stored token "1", so two pages remain; t2 and t1 hold three messages
    // between them.
    EXPECT_EQ(walk(0, true), (BackfillReport{.pages = 2, .threadsListed = 2, .threadsFetched = 2, .messagesWritten = 3, .isFinished = true}));
    EXPECT_EQ(rowColumns(), "- " + std::to_string(kNow) + " idle idle - 3");
    EXPECT_EQ(texts("SELECT id FROM thread ORDER BY id"), (std::vector<std::string>{"t1", "t2", "t3"}));

    // A phase the walk does not set itself: were it to go past the check for a finished backfill,
    // the row would read "backfill" afterwards.
    writeSql("UPDATE account SET sync_phase = 'bodies'");
    EXPECT_EQ(walk(0, true), BackfillReport{.isFinished = true});
    EXPECT_EQ(listedTokens(), (std::vector<std::string>{"", "1", "2"})) << "a finished walk lists nothing";
    EXPECT_EQ(rowColumns(), "- " + std::to_string(kNow) + " idle bodies - 3");
}

TEST_F(BackfillTest, ACallWhileAWalkRunsGetsZerosAtOnce) {
    // Holds the first listing open for 30 seconds, long enough for the second call to arrive
    // during the walk.
    server.enqueue(FakeAnswer{.method = "GET", .path = kBackfillTestThreads, .delay = std::chrono::seconds(30)});
    auto walking = [engine = engine]() -> asio::awaitable<void> { (void)co_await engine->backfill(0, true); };
    // Runs on a worker so that this thread can poll. Once the loop below sees the listing, the
    // first walk has set its running flag, its phase and the thread total.
    const Task first = Task::spawn(AsyncRuntime::shared().workers(), std::move(walking));
    while (listedTokens().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    EXPECT_EQ(walk(0, true), BackfillReport{});
    EXPECT_EQ(rowColumns(), "- - idle backfill - 3") << "the second call touches nothing";

    first.cancel();
    try {
        run(first.join());
        ADD_FAILURE() << "the first walk was cancelled";
    } catch (...) {
        // Cancelling must surface as a cancellation, not as a sync error. The running flag is
        // cleared on that path too, which the next walk checks.
        EXPECT_TRUE(isCancellation(std::current_exception()));
    }
    EXPECT_EQ(walk(1, false).pages, 1) << "a cancelled walk lets the next one run";
}

// The page with token "1" holds t2, the thread that fails. Runs one and two raise the page's count
// to 1 and 2 and throw; run three reaches 3, passes the page over and goes on to t1. A page whose
// failures are all rate limits throws before it is counted, however often it runs.
TEST_F(BackfillTest, APageThatKeepsFailingIsPassedOverOnItsThirdRunUnlessOnlyRateLimitsFailed) {
    const struct {
        const char* name;
        int status;
        const char* reason;
        int answers;  // per run; a throttled fetch is tried three times
        std::vector<std::optional<SyncError>> runs;
    } cases[] = {
        {"throttled threads never skip their page", 429, "rateLimitExceeded", 3,
         {SyncError::provider(SyncProblem::rateLimited), SyncError::provider(SyncProblem::rateLimited),
          SyncError::provider(SyncProblem::rateLimited), SyncError::provider(SyncProblem::rateLimited)}},
        {"a refused thread skips its page on the third run", 403, "domainPolicy", 1,
         {SyncError::provider(SyncProblem::blockedByAdmin), SyncError::provider(SyncProblem::blockedByAdmin),
          std::nullopt}},
        {"a failing thread skips its page on the third run", 500, "backendError", 1,
         {SyncError::incomplete(1), SyncError::incomplete(1), std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSql("DELETE FROM thread");
        // The failure count needs no reset between cases: rate limits do not raise it, and passing
        // a page over clears it.
        writeSql("UPDATE account SET backfill_page = NULL, backfill_done_at = NULL");
        for (std::size_t attempt = 0; attempt < c.runs.size(); ++attempt) {
            SCOPED_TRACE(attempt + 1);
            // The new engine can know the count just from what the run before stored, so the third
            // run also proves that the count was saved.
            makeEngine();  // a restart goes on counting
            for (int answer = 0; answer < c.answers; ++answer) {
                server.enqueue(FakeAnswer{.path = std::string(kBackfillTestThreads) + "/t2",
                                          .status = c.status,
                                          .body = R"({"error":{"code":)" + std::to_string(c.status) +
                                                  R"(,"message":"refused","errors":[{"reason":")" + c.reason +
                                                  R"("}]}})"});
            }
            EXPECT_EQ(walkError(), c.runs[attempt]);
            if (c.runs[attempt]) {
                // Compares the first ten characters, which cover token, completion and state; the
                // error text differs between the cases.
                EXPECT_EQ(rowColumns().substr(0, 10), "1 - error ") << "the failing page is listed again next time";
            }
        }
        const bool skipped = !c.runs.back();
        // A throttled walk stays at t2 and does not reach t1; a skipped page costs t2 alone.
        const std::vector<std::string> stored = skipped ? std::vector<std::string>{"t1", "t3"} : std::vector<std::string>{"t3"};
        EXPECT_EQ(texts("SELECT id FROM thread ORDER BY id"), stored);
        EXPECT_EQ(rowColumns(), skipped ? "- " + std::to_string(kNow) + " idle idle - 3" : "1 - error backfill rateLimited 3");
    }
}

// One page stores t30 while nobody is known as written to, so it lands in "fyi". The last page
// brings the sent message t31, whose recipient wrote t30, and the restacking at the end of the
// walk moves t30 to "mustSee".
TEST_F(BackfillTest, TheEndOfTheWalkDecidesAgainTheQuietThreadsOfPeopleTheUserWroteTo) {
    server.mailbox().addMessage({.id = "m30",
                                 .threadId = "t30",
                                 .labelIds = {"INBOX", "CATEGORY_UPDATES"},
                                 .headers = {{"From", "Zed <zed@example.org>"}, {"Subject", "Status"}},
                                 .text = "All green.\r\n",
                                 .internalDate = 1750000000000});
    // Dated far before t30, so that the walk meets it after t30 has been decided.
    server.mailbox().addMessage({.id = "m31",
                                 .threadId = "t31",
                                 .labelIds = {"SENT"},
                                 .headers = {{"From", "ann@example.com"}, {"To", "zed@example.org"}, {"Subject", "Hi"}},
                                 .text = "Hello Zed.\r\n",
                                 .internalDate = 1000000000000});
    (void)walk(1, false);
    const std::vector<std::string> before = texts("SELECT stack FROM thread WHERE id = 't30'");
    (void)walk(0, true);
    EXPECT_EQ(number("SELECT count(*) FROM written_to WHERE email = 'zed@example.org'"), 1)
        << "learned from the oldest page, after the thread was decided";
    EXPECT_EQ(before, std::vector<std::string>{"fyi"});
    EXPECT_EQ(texts("SELECT stack FROM thread WHERE id = 't30'"), std::vector<std::string>{"mustSee"});
}

TEST_F(BackfillTest, ARefusedPageTokenStartsTheWalkOverAtTheNewestPage) {
    writeSql("UPDATE account SET backfill_page = 'gone'");
    // The refused listing does not count as a page: the limit of 2 still allows the first page and
    // the one after it.
    EXPECT_EQ(walk(2, false),
              (BackfillReport{.pages = 2, .threadsListed = 2, .threadsFetched = 2, .messagesWritten = 2}));
    EXPECT_EQ(listedTokens(), (std::vector<std::string>{"gone", "", "1"}));
    EXPECT_EQ(rowColumns(), "2 - idle backfill - 3");
}

}  // namespace
}  // namespace velmo
