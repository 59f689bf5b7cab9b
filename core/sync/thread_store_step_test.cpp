// The thread store step against the loopback fake Gmail, with a real SQLite file.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sync/detail/fake_gmail_engine_fixture.hpp"
#include "core/sync/marker_order.hpp"
#include "core/sync/unknown_thread_changes.hpp"

namespace velmo {
namespace {

constexpr const char* kStoreStepThreads = "/gmail/v1/users/me/threads/";

// Runs store steps against the sample mailbox. storeRefs() drives one step to its end, and the
// other helpers count its requests, read back what it stored or prepare throttled answers.
class ThreadStoreStepTest : public detail::FakeGmailEngineFixture {
protected:
    ThreadStoreStepTest() {
        server.mailbox().addSample();  // inbox threads t1 (two messages), t2 and t3
        makeEngine();
    }

    StoredThreads storeRefs(std::vector<RemoteThreadRef> refs, std::optional<std::int64_t> sliceSize = std::nullopt) {
        return run(engine->storeThreads(std::move(refs), account(), SyncPriority::sync, sliceSize));
    }
    int fetchesOf(const std::string& threadID) { return asked("GET", kStoreStepThreads + threadID); }
    std::map<std::string, std::string> storedHistory() {
        std::map<std::string, std::string> history;
        // A NULL history id becomes the text NULL, which keeps it apart from a thread that is not
        // stored and so has no entry.
        for (const std::string& row : texts("SELECT id || '=' || coalesce(history_id, 'NULL') FROM thread ORDER BY id")) {
            history.emplace(row.substr(0, row.find('=')), row.substr(row.find('=') + 1));
        }
        return history;
    }
    void queueThrottled(const std::string& threadID, int times) {
        for (int i = 0; i < times; ++i) {
            server.enqueue(FakeAnswer{.path = kStoreStepThreads + threadID,
                                      .status = 429,
                                      .body = R"({"error":{"code":429,"message":"Too many requests",)"
                                              R"("errors":[{"reason":"rateLimitExceeded"}]}})"});
        }
    }
};

TEST_F(ThreadStoreStepTest, FetchesOnlyThreadsThatAreNewOrChangedAndDeletesThoseGone) {
    EXPECT_EQ(storeRefs({}), StoredThreads{});
    EXPECT_TRUE(server.requests().empty()) << "no references, no call";

    // A thread the provider no longer has, stored before.
    RemoteMessage gone{.id = "m9", .threadID = "t9", .labelIDs = {"INBOX"}, .historyID = "900", .date = Timestamp{5}};
    // Written without a fetch, so that t9 is in the store although the sample mailbox does not
    // have it.
    auto storeGone = [&gone](SyncWriter& writer) {
        writer.writeThread(RemoteThread{.id = "t9", .historyID = "900", .messages = {gone}, .isComplete = true});
    };
    run(engine->withWriter(account(), storeGone));

    const StoredThreads first = storeRefs({{"t1"}, {"t2"}, {"t3"}, {"t9"}});
    // t9 is asked for too, but a deleted thread counts neither as stored nor as failed.
    EXPECT_EQ(first.stored, 3);
    EXPECT_EQ(first.failed, 0) << "a thread gone is no failure";
    EXPECT_EQ(first.unchanged, 0);
    EXPECT_EQ(first.stats.threadsWritten, 3);
    EXPECT_EQ(number("SELECT count(*) FROM message WHERE thread_id = 't9'"), 0);
    std::map<std::string, std::string> history = storedHistory();
    ASSERT_EQ(history.size(), 3u) << "t9 was deleted";
    ASSERT_NE(history["t1"], "NULL");

    // The same or an older marker than the stored one is current; without one, or newer, it is not.
    const std::string newer = std::to_string(std::stoll(history["t3"]) + 1);
    const StoredThreads second =
        storeRefs({{"t1", history["t1"]}, {"t2", "1"}, {"t3", newer}, {"t2", std::nullopt}});
    // The two are t1, at its stored marker, and the first t2 reference, at an older one. The
    // second t2 reference is judged by itself and queued.
    EXPECT_EQ(second.unchanged, 2);
    EXPECT_EQ(second.stored, 2);
    // The counts cover both steps, so 1 means that the second step did not ask for t1.
    EXPECT_EQ(fetchesOf("t1"), 1);
    EXPECT_EQ(fetchesOf("t2"), 2) << "the reference without marker is fetched";
    EXPECT_EQ(fetchesOf("t3"), 2);
}

TEST_F(ThreadStoreStepTest, ACopyOlderThanAChangeSeenMeanwhileIsDeferredTwiceThenStoredWithoutHistory) {
    // Another store step runs, during which the delta pass saw t1 change at a marker no fetched
    // copy reaches, and t2 at one its copy already has.
    UnknownThreadChanges& changes = *engine->unknownChanges();
    // Needed before record(), which keeps nothing while no fetch runs. It also holds the markers
    // past the end of the step's own fetch.
    changes.fetchStarted();
    changes.record({{"t1", "999999"}, {"t2", "1"}}, MarkerOrder::gmail());

    // One id per slice makes the order t1, t2, t1, t1: the first two copies of t1 are deferred and
    // the third is written without history id.
    const StoredThreads result = storeRefs({{"t1"}, {"t2"}}, 0);  // a slice size of 0 acts as 1
    changes.fetchEnded();

    EXPECT_EQ(fetchesOf("t1"), 3) << "deferred twice to the end of the queue, then forced";
    EXPECT_EQ(fetchesOf("t2"), 1);
    // The two deferred copies of t1 are not counted, only the forced one.
    EXPECT_EQ(result.stored, 2);
    EXPECT_EQ(result.failed, 0);
    std::map<std::string, std::string> history = storedHistory();
    EXPECT_EQ(history["t1"], "NULL") << "the next pass must fetch the copy again";
    EXPECT_NE(history["t2"], "NULL");
    EXPECT_EQ(number("SELECT count(*) FROM message WHERE thread_id = 't1'"), 2);
}

TEST_F(ThreadStoreStepTest, AThrottledThreadIsFetchedThreeTimesAtMost) {
    // Three throttled answers use up the first fetch and both retries, so t2 stays failed. With
    // two, the third fetch succeeds and the result shows no trace of the throttling.
    const struct {
        const char* name;
        int throttled;  // answers 429 this many times in a row
        StoredThreads expected;
    } cases[] = {
        {"throttled every time", 3,
         StoredThreads{.stored = 2, .failed = 1, .rateLimited = 1, .problem = SyncProblem::rateLimited}},
        {"through on the last try", 2, StoredThreads{.stored = 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one server, so the fetches of t2 are compared as a difference.
        const int before = fetchesOf("t2");
        queueThrottled("t2", c.throttled);
        StoredThreads result = storeRefs({{"t1"}, {"t2"}, {"t3"}});
        // Cleared because the whole struct is compared and the write statistics are not the
        // subject here.
        result.stats = {};
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(fetchesOf("t2") - before, 3);
    }
    EXPECT_EQ(storedHistory().size(), 3u);
}

TEST_F(ThreadStoreStepTest, AFailedWriteEndsTheStepKeepingTheSlicesWritten) {
    // Only the insert of t2 is refused, so with slices of one the first is written, the second
    // throws and the third is never reached. SQLite keeps a TEMP trigger to the connection that
    // created it, so it must be the one the engine writes with.
    writeSql("CREATE TEMP TRIGGER store_step_refuse_t2 BEFORE INSERT ON thread WHEN new.id = 't2' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(storeRefs({{"t1"}, {"t2"}, {"t3"}}, 1));
    EXPECT_EQ(storedHistory().size(), 1u);
    EXPECT_EQ(storedHistory().count("t1"), 1u);
    EXPECT_EQ(fetchesOf("t3"), 0) << "nothing after the failed slice is fetched";

    // No store step runs any more: changes seen now are not kept.
    engine->unknownChanges()->record({{"t3", "5"}}, MarkerOrder::gmail());
    // An empty answer shows that the failed step still closed its fetch.
    EXPECT_EQ(engine->unknownChanges()->marker("t3"), std::nullopt);
}

}  // namespace
}  // namespace velmo
