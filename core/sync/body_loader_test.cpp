/*
 * Checks how missing message bodies get loaded, stored and retried, first on the retry table alone
 * and then through a real engine. The engine tests put mail into an in-memory Gmail and its
 * headers into an in-memory store, run a sweep or an opened-thread load on a hand-driven main
 * executor, then read the outcome from the store, the returned report and the retry table. Time
 * comes from one manual clock shared by the loader, the engine and the table, so a retry falls due
 * only when a test moves it. The store is written with blocking calls, so rows are in place before
 * a load starts.
 */
#include "core/sync/body_loader.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/store/account.hpp"
#include "core/sync/inline_images.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/sync_error.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const std::string kLoaderAccount = "b0d1e500-0000-4000-8000-000000000046";
// The tests' "now", and the mail of the hour before it.
constexpr std::int64_t kBodyLoaderNow = 1'767'225'600'000;
// Message dates in the tests are offsets added to this, so an offset of 1000 is one second into
// that hour, and offsets under 3'600'000 stay before "now".
constexpr std::int64_t kBodyLoaderMailEpoch = kBodyLoaderNow - 3'600'000;

// The table's clock, moved by hand.
struct BodyLoaderTestClock {
    // The count is on the heap so that the functions handed out by `now` share it: moving the
    // clock here also changes the time seen by a table or loader built earlier.
    std::shared_ptr<std::atomic<std::int64_t>> millis = std::make_shared<std::atomic<std::int64_t>>(0);
    std::function<Timestamp()> now() const {
        // Captures the pointer by value, so the function stays valid even after this struct is
        // gone.
        return [millis = millis] { return Timestamp{millis->load()}; };
    }
    void set(std::int64_t value) const { millis->store(value); }
};

// The wait is 30 s times 4 for each retry, with the count held between 0 and 4: 3 retries give 30
// s * 64 = 32 min, 4 give 30 s * 256 = 128 min, and 9 give the same. A negative count is treated
// as 0.
TEST(FailedBodies, RetryDelayGrowsFourfoldUpToFourRetries) {
    const struct {
        int retries;
        Duration delay;
    } cases[] = {{-1, 30s}, {0, 30s}, {1, 2min}, {2, 8min}, {3, 32min}, {4, 128min}, {9, 128min}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.retries);
        EXPECT_EQ(FailedBodies::retryDelay(c.retries), c.delay);
    }
}

// The three sets given to `recordBodyOutcome` are, in order, the threads that failed, those of
// them that hit a rate limit, and those attempted. Recording a failure sets the due time but
// leaves the retry count alone; only `raiseRetries` moves that.
TEST(FailedBodyTable, SpacesRetriesOutAndRetriesRateLimitedThreadsWithoutEnd) {
    const BodyLoaderTestClock clock;
    FailedBodyTable table(clock.now());
    const std::set<std::string> thread{"t"};

    table.recordBodyOutcome(thread, {}, thread);
    EXPECT_EQ(table.entries().at("t"), (FailedBodies{.retries = 0, .due = Timestamp{30'000}, .rateLimited = false}));
    clock.set(29'999);
    EXPECT_FALSE(table.hasDueFailedBodies());
    clock.set(30'000);
    EXPECT_EQ(table.dueFailedThreads(), std::vector<std::string>{"t"}) << "due exactly at its time";

    // Each retry that fails waits four times longer; after the third the thread is given up.
    const std::int64_t waits[] = {120'000, 480'000, 1'920'000};
    // The count goes to 1, 2 and 3. With the clock put back to 0 before each outcome, the due time
    // equals the wait itself: 120'000 ms is 2 min, 480'000 is 8 min and 1'920'000 is 32 min.
    for (const std::int64_t wait : waits) {
        table.raiseRetries({"t"});
        clock.set(0);
        table.recordBodyOutcome(thread, {}, thread);
        EXPECT_EQ(table.entries().at("t").due, Timestamp{wait});
    }
    // Far past the last due time of 1'920'000, so the thread is held back by its count and not by
    // the clock.
    clock.set(1'000'000'000);
    EXPECT_FALSE(table.hasDueFailedBodies()) << "three retries and no rate limit: never due again";

    // A rate limit after five retries waits 8 minutes and stays due; another failure 128.
    table.raiseRetries({"t"});
    table.raiseRetries({"t"});
    clock.set(0);
    // At five retries the ordinary wait would be 128 min. The rate limit shortens it to 480'000
    // ms, and its flag keeps the thread eligible although the count is past three.
    table.recordBodyOutcome(thread, thread, thread);
    EXPECT_EQ(table.entries().at("t"), (FailedBodies{.retries = 5, .due = Timestamp{480'000}, .rateLimited = true}));
    EXPECT_TRUE(table.isWaitingOutRateLimit("t"));
    // The boundary belongs to the retry: at exactly the due time the thread counts as due and no
    // longer as waiting.
    clock.set(480'000);
    EXPECT_TRUE(table.hasDueFailedBodies());
    EXPECT_FALSE(table.isWaitingOutRateLimit("t"));
    clock.set(0);
    // A failure without a rate limit clears the flag, so the count applies again: the wait is 128
    // * 60'000 = 7'680'000 ms, and even when that has passed the thread is not due.
    table.recordBodyOutcome(thread, {}, thread);
    EXPECT_EQ(table.entries().at("t"), (FailedBodies{.retries = 5, .due = Timestamp{7'680'000}, .rateLimited = false}));
    clock.set(7'680'000);
    EXPECT_FALSE(table.hasDueFailedBodies());
}

TEST(FailedBodyTable, ClearsAttemptedThreadsOnlyAndListsDueOnesById) {
    const BodyLoaderTestClock clock;
    FailedBodyTable table(clock.now());
    clock.set(100'000);
    // Entries for a, b and c are made at 100'000, so each is due at 130'000 until a later outcome
    // changes it.
    table.recordBodyOutcome({"a", "b", "c"}, {}, {});
    clock.set(0);
    table.recordBodyOutcome({"b"}, {}, {});  // b is due sooner than a

    clock.set(0);
    // One outcome with three results: a is in the failed set and is rescheduled to 0 + 30'000, c
    // was attempted without failing and loses its entry, and x was attempted but never had one,
    // which adds nothing.
    table.recordBodyOutcome({"a"}, {}, {"a", "c", "x"});
    EXPECT_EQ(table.entries().count("a"), 1u) << "failed again: rescheduled, not removed";
    EXPECT_EQ(table.entries().count("c"), 0u) << "attempted without a miss: cleared";
    EXPECT_EQ(table.entries().at("b").due, Timestamp{30'000}) << "in neither set: untouched";

    clock.set(200'000);
    EXPECT_EQ(table.dueFailedThreads(), (std::vector<std::string>{"a", "b"}));
}

// An interruption says nothing about the message itself, so it must not use up a retry or mark a
// row failed. Losing the network, needing sign-in and being cancelled count as such, whether the
// error comes from the sync or the Gmail side; other errors are real failures.
TEST(FailedBodyTable, TellsInterruptionsFromFailures) {
    const struct {
        const char* name;
        std::exception_ptr error;
        bool interruption;
    } cases[] = {
        {"cancellation", cancellationError(), true},
        {"sync offline", std::make_exception_ptr(SyncError::offline()), true},
        {"sync needs sign-in", std::make_exception_ptr(SyncError::needsReauth()), true},
        {"gmail offline", std::make_exception_ptr(GmailError::offline()), true},
        {"gmail needs sign-in", std::make_exception_ptr(GmailError::needsReauth()), true},
        {"server error", std::make_exception_ptr(GmailError::server(500)), false},
        {"sync incomplete", std::make_exception_ptr(SyncError::incomplete(2)), false},
        {"anything else", std::make_exception_ptr(std::runtime_error("disk full")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailedBodyTable::isInterruption(c.error), c.interruption);
    }
}

// The store's half of a test message: headers without a body, which is what makes the loader want
// it. Its date must use the same offset as the Gmail half built by `bodyLoaderMail`.
RemoteMessage bodyLoaderHeader(const std::string& id, const std::string& threadID, std::int64_t date,
                               std::vector<std::string> labels) {
    return RemoteMessage{.id = id,
                         .threadID = threadID,
                         .labelIDs = std::move(labels),
                         .snippet = "hello",
                         .historyID = "7",
                         .date = Timestamp{kBodyLoaderMailEpoch + date},
                         .from = MailAddress{.name = std::nullopt, .email = "bob@example.com"},
                         .subject = "Hello"};
}

// Gmail's half of a test message. The text is derived from the id, so a test can tell that a
// stored body belongs to the right message: m2 gives "Body of m2".
InMemoryGmail::Message bodyLoaderMail(const std::string& id, const std::string& threadID, std::int64_t date,
                                      std::vector<std::string> labels) {
    return InMemoryGmail::Message{.id = id,
                                  .threadID = threadID,
                                  .labelIDs = std::move(labels),
                                  .date = kBodyLoaderMailEpoch + date,
                                  .from = "Bob <bob@example.com>",
                                  .to = "ann@example.com",
                                  .subject = "Hello",
                                  .snippet = "hello",
                                  .text = "Body of " + id,
                                  .html = std::nullopt,
                                  .listUnsubscribe = std::nullopt};
}

// The engine needs these passes, but here they finish at once with empty reports, so changes to
// the store come from the body work or from the test itself.
asio::awaitable<SyncReport> bodyLoaderNoPass(SyncEngine&, const Account&) { co_return SyncReport{}; }
asio::awaitable<BackfillReport> bodyLoaderNoBackfill(SyncEngine&, int, bool) { co_return BackfillReport{}; }

// Holds one account with its store, Gmail, loader and engine. Nothing on `main` runs by itself:
// the helpers below drive it until the load they started has ended.
class BodyLoaderTest : public ::testing::Test {
protected:
    BodyLoaderTest() {
        clock.set(kBodyLoaderNow);
        // A non-null `inbox_synced_at` marks the initial inbox pass as finished; without it a
        // sweep throws instead of loading.
        write("INSERT INTO account (id, email, sync_state, inbox_synced_at) VALUES ('" + kLoaderAccount +
              "', 'ann@example.com', 'idle', 5)");
        SyncConfiguration configuration = SyncConfiguration::standard(attachments.path());
        // The engine and the loader get the same clock, so moving it by hand affects both alike.
        configuration.now = clock.now();
        configuration.maxInlineImageBytes = 1000;
        loader = std::make_shared<BodyLoader>(configuration.now);
        SyncEngine::Work work;
        work.initialPass = bodyLoaderNoPass;
        work.deltaPass = bodyLoaderNoPass;
        work.backfill = bodyLoaderNoBackfill;
        // Must come before the engine is made, because `work` is moved into it there. From then on
        // the engine's work shares ownership of the loader.
        BodyLoader::install(loader, work);
        engine = SyncEngine::make(main.executor(), kLoaderAccount, store, gmail, GmailQuota::standard(),
                                  std::move(configuration), std::move(work));
    }
    ~BodyLoaderTest() override {
        // Work already queued here gets to run while the fixture still holds the engine.
        main.runUntilIdle();
        engine.reset();
        // A store write the loader started may still be on its way back to this test's context,
        // which dies with the test: a write queued behind it returns only once it has finished.
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([](Connection&) {}));
        // A read gives its connection back before its caller resumes here, so the noop write can
        // finish first: run until nothing of the loader is left on this context.
        main.runUntilNoWork();
    }

    // The messages, in Gmail with their bodies and in the store with headers only.
    void addThread(const std::string& threadID, const std::vector<InMemoryGmail::Message>& messages) {
        gmail->load(messages);
        RemoteThread thread{.id = threadID, .historyID = "7", .isComplete = true};
        for (const auto& message : messages) {
            // The Gmail message carries an absolute date and `bodyLoaderHeader` adds the epoch
            // itself, so it is taken off here; otherwise it would be counted twice.
            thread.messages.push_back(
                bodyLoaderHeader(message.id, threadID, message.date - kBodyLoaderMailEpoch, message.labelIDs));
        }
        storeHeaders(thread);
    }
    void storeHeaders(const RemoteThread& thread) {
        // The thread is captured by value because the work runs on the store's writer. Blocking
        // until it is done lets the next line of a test rely on the rows.
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([thread](Connection& db) {
            SyncWriter::make(db, kLoaderAccount, "ann@example.com", MailboxTraits::gmail()).writeThread(thread);
        }));
    }
    void write(const std::string& sql) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([sql](Connection& db) { db.execute(sql); }));
    }
    // A result without text reads as "(null)", for example the `local_path` of an image that was
    // not fetched, so tests can compare it as an ordinary string.
    std::string text(const std::string& sql) {
        return store.readSync([&sql](Connection& db) { return db.fetchText(sql, {}).value_or("(null)"); });
    }
    std::string bodyState(const std::string& messageID) {
        return text("SELECT body_state FROM message WHERE id = '" + messageID + "'");
    }

    // The loader expects a sweep to run on the engine's strand under its step guard, so the helper
    // goes through `guardStep` as background work would. The 200 is the limit on unread threads.
    // An error of the sweep is thrown from here.
    BodyLoadReport sweep(SyncPriority priority) {
        auto step = [this, priority] { return loader->loadBodies(*engine, priority, 200); };
        return main.run(engine->guardStep(std::move(step)));
    }
    // No `guardStep` here, unlike in `sweep`: the opened-thread request moves to the strand and
    // takes the guard itself.
    BodyLoadReport open(const std::string& threadID) {
        return main.run(loader->loadBodiesForOpenedThread(*engine, threadID));
    }
    // The error an opened-thread request ends with, as text.
    std::string openFailure(const std::string& threadID) {
        try {
            open(threadID);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(none)";
    }

    // Declared first and so destroyed last: the engine and loader below go away while their
    // executor and store still exist.
    ManualMainExecutor main;
    BodyLoaderTestClock clock;
    Store store = Store::inMemory();
    TemporaryDirectory attachments;
    std::shared_ptr<InMemoryGmail> gmail = std::make_shared<InMemoryGmail>("ann@example.com", nullptr, systemClock());
    std::shared_ptr<BodyLoader> loader;
    std::shared_ptr<SyncEngine> engine;
};

TEST_F(BodyLoaderTest, AnOpenedThreadWaitsUntilALoadOfItSucceeds) {
    addThread("t1", {bodyLoaderMail("m1", "t1", 1000, {"INBOX"}), bodyLoaderMail("m2", "t1", 2000, {"INBOX"})});
    // Takes back the finished initial pass, to show that an opened thread loads without it while a
    // sweep does not.
    write("UPDATE account SET inbox_synced_at = NULL");

    gmail->setOutage(InMemoryGmail::Outage::offline());
    EXPECT_NE(openFailure("t1"), "(none)");
    EXPECT_NE(openFailure("t1"), "(none)");
    EXPECT_EQ(loader->openedWaiting(), std::vector<std::string>{"t1"}) << "asked twice, waiting once";
    EXPECT_EQ(bodyState("m1"), "none") << "an interrupted load leaves its messages to be asked again";
    EXPECT_TRUE(loader->failedBodies().entries().empty());

    // Unlike being offline, a server error is a real failure: the rows turn 'failed' and the
    // thread gets a retry entry.
    gmail->setOutage(InMemoryGmail::Outage::server());
    EXPECT_NE(openFailure("t1"), "(none)");
    EXPECT_EQ(bodyState("m1"), "failed");
    EXPECT_EQ(bodyState("m2"), "failed");
    ASSERT_EQ(loader->failedBodies().entries().count("t1"), 1u);
    EXPECT_FALSE(loader->failedBodies().entries().at("t1").rateLimited);

    gmail->setOutage(std::nullopt);
    EXPECT_THROW(sweep(SyncPriority::sync), SyncError) << "sweeps wait for the initial pass";
    // The clock has not moved, so the retry is still 30 s away. Opening the thread ignores that
    // wait and takes messages marked 'failed' as well, hence both are loaded.
    const BodyLoadReport report = open("t1");
    EXPECT_EQ(report.threads, 1);
    EXPECT_EQ(report.messages, 2);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(bodyState("m1"), "loaded");
    EXPECT_EQ(text("SELECT text FROM message_body WHERE message_id = 'm2'"), "Body of m2");
    EXPECT_TRUE(loader->openedWaiting().empty());
    EXPECT_TRUE(loader->failedBodies().entries().empty()) << "a load without misses clears the retry";
    EXPECT_EQ(open("t1"), BodyLoadReport{}) << "nothing left to want";
}

TEST_F(BodyLoaderTest, ASweepFetchesAThreadInBothListsOnceWithItsInlineImage) {
    InMemoryGmail::Message picture = bodyLoaderMail("m1", "t1", 3000, {"INBOX", "UNREAD"});
    picture.html = "<p>Look <img src=\"cid:logo@x\"></p>";
    picture.files = {InMemoryGmail::File{"logo.png", "image/png", "PNGBYTES", "logo@x"},
                     InMemoryGmail::File{"big.png", "image/png", std::string(1001, 'x'), "big@x"},
                     InMemoryGmail::File{"report.pdf", "application/pdf", "%PDF", std::nullopt}};
    picture.html = "<p>Look <img src=\"cid:logo@x\"><img src=\"cid:big@x\"></p>";
    addThread("t1", {picture});
    addThread("t2", {bodyLoaderMail("m2", "t2", 2000, {"INBOX"})});
    addThread("t3", {bodyLoaderMail("m3", "t3", 1000, {"INBOX"})});
    // With its body already loaded t3 has nothing to want, so it is missing from the count of 2
    // although it is among the newest threads.
    write("UPDATE message SET body_state = 'loaded' WHERE id = 'm3'");

    const BodyLoadReport report = sweep(SyncPriority::sync);
    EXPECT_EQ(report.threads, 2) << "t1 is unread and among the newest, and loaded by the first list only";
    EXPECT_EQ(report.messages, 2);
    EXPECT_EQ(report.attachments, 1);
    EXPECT_EQ(report.inlineImages, 1) << "the image over the size limit is not fetched";
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(bodyState("m1"), "loaded");
    EXPECT_EQ(bodyState("m2"), "loaded");

    const std::string path = text("SELECT local_path FROM attachment WHERE message_id = 'm1' AND filename = 'logo.png'");
    ASSERT_NE(path, "(null)");
    // The leading number is the place of the part in the message's attachment list, here the
    // first.
    EXPECT_EQ(std::filesystem::path(path).filename(), "0-logo.png");
    std::stringstream bytes;
    bytes << std::ifstream(path).rdbuf();
    EXPECT_EQ(bytes.str(), "PNGBYTES");
    EXPECT_EQ(text("SELECT local_path FROM attachment WHERE message_id = 'm1' AND filename = 'big.png'"), "(null)");

    EXPECT_EQ(sweep(SyncPriority::background), BodyLoadReport{}) << "nothing is wanted twice";
}

TEST_F(BodyLoaderTest, EachWantedMessageMeetsItsFate) {
    // m5 is in the store but not in Gmail: delivered next to it, m4 is stored, m5 fails.
    addThread("t4", {bodyLoaderMail("m4", "t4", 4000, {"INBOX"})});
    // Writes t4 a second time, now with m5 as well, which only the store knows. One load then has
    // a delivered and a missing message in the same thread.
    storeHeaders(RemoteThread{.id = "t4",
                              .historyID = "7",
                              .messages = {bodyLoaderHeader("m4", "t4", 4000, {"INBOX"}),
                                           bodyLoaderHeader("m5", "t4", 5000, {"INBOX"})},
                              .isComplete = true});
    BodyLoadReport report = sweep(SyncPriority::sync);
    EXPECT_EQ(report.messages, 1);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(bodyState("m4"), "loaded");
    EXPECT_EQ(bodyState("m5"), "failed");
    ASSERT_EQ(loader->failedBodies().entries().count("t4"), 1u);
    EXPECT_EQ(loader->failedBodies().entries().at("t4").retries, 0);

    // When it is due the retry counts before it runs, and asks for the failed message again.
    clock.set(clock.millis->load() + 30'000);
    // m4 is loaded by now, so the retry wants m5 alone. Its count goes from 0 to 1 before the
    // fetch, which is why the new failure waits 2 min and not 30 s.
    report = sweep(SyncPriority::background);
    EXPECT_EQ(report.threads, 1);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(loader->failedBodies().entries().at("t4").retries, 1);
    EXPECT_EQ(loader->failedBodies().entries().at("t4").due.milliseconds, clock.millis->load() + 120'000);

    // Gmail refusing the bodies: nothing loads, the account shows why.
    addThread("t6", {bodyLoaderMail("m6", "t6", 6000, {"INBOX"})});
    gmail->setBodyBehaviour(std::nullopt, true);
    // The one failure is m6: t4 is not due for another 120'000 ms, so its failed message is left
    // out of this sweep.
    report = sweep(SyncPriority::sync);
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(bodyState("m6"), "failed");
    // Joining the two columns checks both at once; a NULL in either would make the whole text NULL
    // and fail the comparison.
    EXPECT_EQ(text("SELECT sync_state || '/' || sync_error FROM account"), "error/refused");

    // A sweep's fetch that throws changes no row and no retry.
    gmail->setBodyBehaviour(std::nullopt, false);
    addThread("t7", {bodyLoaderMail("m7", "t7", 7000, {"INBOX"})});
    gmail->setOutage(InMemoryGmail::Outage::server());
    // The same outage marks messages 'failed' when the user opened the thread. In a sweep the row
    // stays 'none', so a later sweep can want it again without any retry entry.
    EXPECT_ANY_THROW(sweep(SyncPriority::sync));
    EXPECT_EQ(bodyState("m7"), "none");
    EXPECT_EQ(loader->failedBodies().entries().count("t7"), 0u);
}

// The rows are set as an earlier run could have left them: 'loading' from a load that never ended,
// and 'failed' from one that did. The fresh retry table takes up the failed row, due at once, so
// the clock need not move.
TEST_F(BodyLoaderTest, ARestartedEngineWantsRowsLeftLoadingAndRetriesFailedOnes) {
    addThread("t1", {bodyLoaderMail("m1", "t1", 1000, {"INBOX"})});
    addThread("t2", {bodyLoaderMail("m2", "t2", 2000, {})});
    write("UPDATE message SET body_state = 'loading' WHERE id = 'm1'");
    write("UPDATE message SET body_state = 'failed' WHERE id = 'm2'");

    EXPECT_EQ(sweep(SyncPriority::sync).threads, 1) << "the seeded retry of t2; m1 was still 'loading' when listed";
    EXPECT_EQ(bodyState("m2"), "loaded");
    EXPECT_EQ(bodyState("m1"), "none") << "the engine's first load set it back";
    EXPECT_TRUE(loader->failedBodies().entries().empty());

    // Now that m1 is back to 'none' it is wanted like any other message, so it takes a second
    // sweep to load it.
    EXPECT_EQ(sweep(SyncPriority::sync).threads, 1);
    EXPECT_EQ(bodyState("m1"), "loaded");
}

TEST_F(BodyLoaderTest, InlineImagesAreFilesNamedByTheirPlace) {
    const InlineImages images = InlineImages::of(*engine);
    const std::vector<ParsedAttachment> parts = {
        {.filename = std::nullopt, .isInline = true, .data = "one"},
        {.filename = "a.png", .isInline = true, .data = "two"},
        {.filename = "a.png", .isInline = true, .data = ""},
        {.filename = "doc.pdf", .isInline = false, .data = "three"},
    };
    // The result maps a part's place in the list to its file. The place in the name keeps parts
    // with equal filenames apart, a part without a name becomes "inline", and the slash in "m/1"
    // is replaced so that the message id stays a single folder name.
    const auto paths = images.storeInlineImages(parts, "m/1");
    ASSERT_EQ(paths.size(), 2u) << "no file for an empty part or one that is not inline";
    EXPECT_EQ(std::filesystem::path(paths.at(0)).filename(), "0-inline");
    EXPECT_EQ(std::filesystem::path(paths.at(1)).filename(), "1-a.png");
    EXPECT_EQ(std::filesystem::path(paths.at(1)).parent_path().filename(), "m_1");

    // Without a folder there is nowhere to put images, so storing gives no paths and fetching
    // reports 0 instead of failing.
    const InlineImages withoutFolder(kLoaderAccount, std::nullopt, 1000, engine->source(), store);
    EXPECT_TRUE(withoutFolder.storeInlineImages(parts, "m1").empty());
    EXPECT_EQ(main.run(withoutFolder.fetchInlineImages({StoredBody{.messageID = "m1"}}, SyncPriority::sync)), 0);
}

// A part needs a fetch when it is inline, has a remote id to ask for, and is not known to be over
// the limit. An unknown size passes, and empty data counts as not having the bytes yet.
TEST_F(BodyLoaderTest, FetchesInlinePartsOfUnknownSizeOrUpToTheLimit) {
    const InlineImages images = InlineImages::of(*engine);  // the limit is 1000 bytes
    const struct {
        const char* name;
        ParsedAttachment part;
        bool fetched;
    } cases[] = {
        {"unknown size", {.size = std::nullopt, .isInline = true, .remoteID = "r"}, true},
        {"at the limit", {.size = 1000, .isInline = true, .remoteID = "r"}, true},
        {"a byte over", {.size = 1001, .isInline = true, .remoteID = "r"}, false},
        {"empty bytes came", {.size = 10, .isInline = true, .data = "", .remoteID = "r"}, true},
        {"not inline", {.size = 10, .isInline = false, .remoteID = "r"}, false},
        {"no attachment id", {.size = 10, .isInline = true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBody stored{.messageID = "m1"};
        stored.body.attachments = {c.part};
        EXPECT_EQ(images.jobs({stored}).size(), c.fetched ? 1u : 0u);
        // A path recorded for place 0 means the part's file exists, so even the cases that were
        // fetched above give no job now.
        stored.paths = {{0, "/already/written"}};
        EXPECT_TRUE(images.jobs({stored}).empty());
    }
}

}  // namespace
}  // namespace velmo
