/*
 * Drives the on-device help engine against a SQLite store in a temporary directory, with a
 * manually run main loop, a virtual clock and a model made of closures. The fixture inserts mails
 * through SQL, starts passes with refresh(), setEnabled(), run() or awaitSummaries(), and then
 * checks the thread_summary rows. It also records which mails the summariser was given and how
 * often availability was checked; several tests count those checks to tell how many passes ran.
 * Time moves only when a test advances the clock, so sleeps and allowances are exact. The settings
 * storage and the query plan are tested without the fixture.
 */
#include "core/dictation/on_device_help.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/queries/statement_log.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// 24 × 60 × 60 × 1000, the same length as the 24h recentWindow that engine() passes, so ages near
// this value probe the edge of the window.
constexpr std::int64_t kDayMilliseconds = 86'400'000;
constexpr std::string_view kCleo = R"({"name":"Cleo","email":"cleo@example.org"})";

// A storage that counts its saves.
class CountingOnDeviceStorage final : public OnDeviceHelpStorage {
public:
    explicit CountingOnDeviceStorage(bool isEnabled) : settings{.isEnabled = isEnabled} {}
    OnDeviceHelpSettings load() override { return settings; }
    void save(const OnDeviceHelpSettings& saved) override {
        // The new value is kept, so a later load() returns it, and every call counts even when
        // nothing changed. A count that stays put therefore proves that the engine did not call
        // save().
        settings = saved;
        ++saves;
    }
    OnDeviceHelpSettings settings;
    int saves = 0;
};

// The defaults describe a mail that a pass chooses, so a test names the ids and just the property
// it wants to vary. Designated initialisers must follow the order of these fields.
struct Mail {
    std::string account = "a";
    std::string thread;
    std::string message;
    // std::nullopt becomes NULL in from_addr, a mail without a known sender.
    std::optional<std::string> from = std::string(kCleo);
    std::optional<std::string> text = "Are you free on Friday?";
    std::int64_t age = 60'000;  // milliseconds before the clock's now
    bool unread = true;
    bool inbox = true;
    std::string stack = "mustSee";
};

class OnDeviceHelpTest : public ::testing::Test {
protected:
    void SetUp() override { addAccount("a", "ann@example.com"); }
    // A read asked for from this loop hands its answer back from a thread of the blocking pool,
    // which holds work on the loop until it lets go of its handle a moment later: the loop must
    // outlive that, or the thread reaches into a loop already destroyed. A failed test may have
    // left work parked for ever; it is reported already, so its loop is not waited for.
    ~OnDeviceHelpTest() override {
        if (!HasFailure()) main.runUntilNoWork();
    }

    void commit(const std::function<void(Connection&)>& work) {
        // Blocks until the write has finished. That makes it sound to capture `work` by reference,
        // and the rows are in place when the caller goes on.
        blockOn(runtime.workers(), store.write([&work](Connection& db) { work(db); }));
    }
    void addAccount(const std::string& id, const std::string& email) {
        commit([&](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                       {{":id", id}, {":email", email}});
        });
    }
    // The thread with `mail` as its newest message; a second mail of a thread is a reply.
    void add(const Mail& mail) {
        // Counted back from the `now` read when the fixture was built, so advancing the clock
        // later does not move these dates. A larger age is an older mail.
        const std::int64_t date = now - mail.age;
        commit([&](Connection& db) {
            // On a second mail of the same thread only last_date changes: unread, inbox, stack and
            // message_count keep the values of the first insert, whatever the new Mail says.
            db.execute("INSERT INTO thread (account_id, id, subject, last_date, message_count, is_unread, in_inbox, "
                       "stack, has_attachment) VALUES (:a, :t, :subject, :date, 1, :unread, :inbox, :stack, 0) "
                       "ON CONFLICT (account_id, id) DO UPDATE SET last_date = :date",
                       {{":a", mail.account}, {":t", mail.thread}, {":subject", "About " + mail.thread},
                        {":date", date}, {":unread", mail.unread}, {":inbox", mail.inbox}, {":stack", mail.stack}});
            db.execute("INSERT INTO message (account_id, id, thread_id, from_addr, date, body_state) "
                       "VALUES (:a, :m, :t, :from, :date, 'loaded')",
                       {{":a", mail.account}, {":m", mail.message}, {":t", mail.thread}, {":from", mail.from},
                        {":date", date}});
            // An empty text and a NULL text are different rows here; the selection test covers
            // both.
            db.execute("INSERT INTO message_body (account_id, message_id, text) VALUES (:a, :m, :text)",
                       {{":a", mail.account}, {":m", mail.message}, {":text", mail.text}});
        });
    }
    // The ordering makes positions predictable for tests that index the result: "bare" comes
    // before "fresh", whatever order the pass wrote them in.
    std::vector<ThreadSummaryRecord> rows() {
        return blockOn(runtime.workers(), store.read([](Connection& db) {
            return MailRecords::fetchAll<ThreadSummaryRecord>(
                db, "SELECT * FROM thread_summary ORDER BY account_id, thread_id");
        }));
    }
    // Gives thread ids without their accounts, so equal ids in two accounts would look alike.
    std::vector<std::string> threadsWithRows() {
        std::vector<std::string> threads;
        for (const auto& row : rows()) threads.push_back(row.threadID);
        return threads;
    }

    // A model that is always available and answers every mail, noting what it was asked.
    OnDeviceModel answeringModel() {
        // The closures hold `this` and read the fixture's fields on each call, so a test can
        // change holdsEachMail or availability after the engine was built. The model must not be
        // used after the fixture is gone.
        auto summarizer = std::make_shared<StandInMailSummarizer>();
        summarizer->reply = [this](OnDeviceMail mail) -> asio::awaitable<std::optional<std::string>> {
            // Noted before the sleep below, so a mail counts as asked while its answer is still
            // held. Only the summariser records; classifier calls leave no trace in `asked`.
            asked.push_back(mail);
            // Parks the pass in the middle of a mail until the test advances the virtual clock by
            // 1 s. Tests see this through clock.sleeperCount().
            if (holdsEachMail) co_await clock.sleep()(1s);
            co_return "Summary of " + mail.subject.value_or("");
        };
        auto classifier = std::make_shared<StandInMailClassifier>();
        classifier->reply = [](OnDeviceMail) -> asio::awaitable<std::optional<OnDeviceSignals>> {
            co_return OnDeviceSignals{.asksForAction = true, .isReceipt = false, .isFromPerson = true};
        };
        return OnDeviceModel(summarizer, classifier, [this] {
            // Counts every check, including those answered with unavailable, which lets tests work
            // out how many passes ran.
            ++availabilityChecks;
            return availability;
        });
    }
    std::shared_ptr<OnDeviceHelp> engine(OnDeviceModel model, std::shared_ptr<OnDeviceHelpStorage> storage = nullptr,
                                         std::int64_t batch = 20) {
        // Without a storage of its own, a test gets one that is already switched on, so refresh()
        // works at once.
        if (!storage) storage = std::make_shared<InMemoryOnDeviceHelpStorage>(true);
        return std::make_shared<OnDeviceHelp>(main.executor(), OnDeviceHelp::Collaborators{.store = store,
                                                                                          .model = std::move(model),
                                                                                          .storage = storage,
                                                                                          .clock = clock.clock(),
                                                                                          .recentWindow = 24h,
                                                                                          .batch = batch,
                                                                                          .uptime = clock.uptime(),
                                                                                          .sleep = clock.sleep()});
    }
    std::vector<std::string> askedSubjects() const {
        std::vector<std::string> subjects;
        for (const auto& mail : asked) subjects.push_back(mail.subject.value_or(""));
        return subjects;
    }

    // Order matters: members are built from top to bottom and destroyed in reverse. The store
    // needs the directory and the runtime, the clock needs the context of `main`, and `now` needs
    // the clock.
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 4};
    Store store{directory.file("mail.sqlite").string(), runtime};
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::int64_t now = Timestamp::fromDate(clock.now()).milliseconds;
    std::vector<OnDeviceMail> asked;
    bool holdsEachMail = false;
    int availabilityChecks = 0;
    OnDeviceAvailability availability = OnDeviceAvailability::available();
};

TEST_F(OnDeviceHelpTest, ChoosesTheNewestMailOfRecentUnreadInboxThreadsThatOthersSent) {
    // Ages rise from 1000 to 3000 ms so that the expected order is fixed. The later mails each
    // differ from an eligible one in a single respect, apart from "inside", which is eligible.
    add({.thread = "fresh", .message = "m1", .age = 1000});
    add({.thread = "bare", .message = "m2", .from = R"({"email":"dan@example.org"})", .age = 2000});
    add({.thread = "nosender", .message = "m3", .from = std::nullopt, .age = 3000});
    add({.thread = "own", .message = "m4", .from = R"({"name":"Ann","email":"ANN@Example.COM"})"});
    add({.thread = "empty", .message = "m5", .text = ""});
    add({.thread = "nobody", .message = "m6", .text = std::nullopt});
    add({.thread = "read", .message = "m7", .unread = false});
    add({.thread = "archived", .message = "m8", .inbox = false});
    add({.thread = "unstacked", .message = "m9", .stack = "none"});
    // Dated exactly at the limit given to pendingMails(), now - 86,400,000, and left out: a mail
    // must be strictly newer. "inside" is 1000 ms younger and is chosen.
    add({.thread = "edge", .message = "m10", .age = kDayMilliseconds});
    add({.thread = "inside", .message = "m11", .age = kDayMilliseconds - 1000});

    // Calls the selection directly, so its order and contents are checked apart from a pass and
    // its writes.
    const auto pending = blockOn(runtime.workers(), store.read([this](Connection& db) {
        return OnDeviceHelp::pendingMails(db, Timestamp{now - kDayMilliseconds}, 20);
    }));
    std::vector<std::string> chosen;
    for (const auto& mail : pending) chosen.push_back(mail.threadID);
    // Newest first. "own" is missing although its address differs in case from the account's, so
    // the comparison ignores case.
    EXPECT_EQ(chosen, (std::vector<std::string>{"fresh", "bare", "nosender", "inside"}));
    // Stops here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[0], (OnDeviceHelp::Pending{.accountID = "a",
                                                 .threadID = "fresh",
                                                 .messageID = "m1",
                                                 .mail = {.sender = "Cleo <cleo@example.org>",
                                                          .subject = "About fresh",
                                                          .text = "Are you free on Friday?"}}));
    EXPECT_EQ(pending[1].mail.sender, "dan@example.org");
    EXPECT_EQ(pending[2].mail.sender, std::nullopt);

    // A pass stores exactly those, with the model's answers and the time after both calls.
    const auto help = engine(answeringModel());
    main.run(help->refresh());
    EXPECT_THAT(threadsWithRows(), ::testing::UnorderedElementsAre("bare", "fresh", "inside", "nosender"));
    const auto stored = rows();
    // The clock was not advanced, so the stored time equals `now`. The signals are given by
    // position: asksForAction, isReceipt, isFromPerson.
    EXPECT_EQ(stored[0], ThreadSummaryRecord::made("a", "bare", "m2", "Summary of About bare",
                                                   OnDeviceSignals{true, false, true}, Timestamp{now}));
}

TEST_F(OnDeviceHelpTest, AReplyMakesASummarisedThreadEligibleAgainAndReplacesItsRow) {
    const auto help = engine(answeringModel());
    add({.thread = "t", .message = "m1", .age = 120'000});
    main.run(help->refresh());
    // The row written by the first pass names m1, still the newest message of the thread, so this
    // pass finds nothing to do.
    main.run(help->refresh());
    EXPECT_EQ(asked.size(), 1u) << "a handled message is not asked again";

    // Now m2 is the newest message while the row still names m1, which makes the thread pending
    // again.
    add({.thread = "t", .message = "m2", .text = "Friday works.", .age = 60'000});
    main.run(help->refresh());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "Friday works.");
    const auto stored = rows();
    // One row per thread: the answer for m2 took the place of the one for m1 instead of joining
    // it.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].messageID, "m2");
}

TEST_F(OnDeviceHelpTest, TwoFullAccountsTakeTwoCyclesTheFirstAccountFirst) {
    addAccount("b", "bea@example.com");
    // 20 mails per account equal the default batch of engine(), so the first account alone fills a
    // cycle. Ages of 1000 + i make index 0 the newest, and the model is asked in index order.
    for (int i = 0; i < 20; ++i) {
        add({.account = "a", .thread = "a" + std::to_string(i), .message = "am" + std::to_string(i), .age = 1000 + i});
        add({.account = "b", .thread = "b" + std::to_string(i), .message = "bm" + std::to_string(i), .age = 1000 + i});
    }
    const auto help = engine(answeringModel());
    main.run(help->refresh());
    ASSERT_EQ(asked.size(), 40u) << "the pass goes on to a second cycle";
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // Position 7 expects "About a7" and position 25 expects "About b5": all of account a, then
        // all of account b.
        const std::string expected = std::string(i < 20 ? "About a" : "About b") + std::to_string(i % 20);
        EXPECT_EQ(asked[i].subject, expected) << i;
    }
    EXPECT_EQ(rows().size(), 40u);
}

TEST_F(OnDeviceHelpTest, AModelAnsweringNothingLeavesARowOfNullsAndIsNotAskedAgain) {
    int calls = 0;
    auto summarizer = std::make_shared<StandInMailSummarizer>();
    summarizer->reply = [&calls](OnDeviceMail) -> asio::awaitable<std::optional<std::string>> {
        ++calls;
        // No summary is still a result: the pass writes a row with m1 and null answers, and that
        // row is what keeps the second refresh() from asking again.
        co_return std::nullopt;
    };
    const auto help = engine(OnDeviceModel(summarizer, std::make_shared<StandInMailClassifier>(),
                                           OnDeviceAvailability::available()));
    add({.thread = "t", .message = "m1"});
    main.run(help->refresh());
    main.run(help->refresh());
    EXPECT_EQ(calls, 1);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], ThreadSummaryRecord::made("a", "t", "m1", std::nullopt, std::nullopt, Timestamp{now}));
}

TEST_F(OnDeviceHelpTest, AFailingWriteSkipsThatMailAndACycleWithoutAnyWriteEndsThePass) {
    add({.thread = "t1", .message = "m1", .age = 1000});
    add({.thread = "t2", .message = "m2", .age = 2000});
    add({.thread = "t3", .message = "m3", .age = 3000});
    commit([](Connection& db) {
        // Makes SQLite refuse the row of t2 alone, so one write fails in the midst of others that
        // succeed.
        db.execute("CREATE TRIGGER refuse_t2 BEFORE INSERT ON thread_summary WHEN NEW.thread_id = 't2' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    const auto help = engine(answeringModel());
    main.run(help->refresh());
    // The failure of t2 did not stop the pass, since t3 comes after it and has its row.
    EXPECT_EQ(threadsWithRows(), (std::vector<std::string>{"t1", "t3"}));
    // The second cycle chooses t2 alone, fails it again and ends.
    EXPECT_EQ(askedSubjects(), (std::vector<std::string>{"About t1", "About t2", "About t3", "About t2"}));

    commit([](Connection& db) {
        db.execute("CREATE TRIGGER refuse_all BEFORE INSERT ON thread_summary BEGIN SELECT RAISE(ABORT, 'no'); END");
    });
    // With the default age of 60,000 ms t4 is older than t2 at 2000 ms, which is why t2 is asked
    // first below.
    add({.thread = "t4", .message = "m4"});
    asked.clear();
    main.run(help->refresh());
    EXPECT_EQ(askedSubjects(), (std::vector<std::string>{"About t2", "About t4"})) << "one cycle, then the end";
}

TEST_F(OnDeviceHelpTest, TheSwitchSavesOnlyChangesAndOffDeletesEveryRow) {
    // A second account with a row of its own shows that switching off clears the table for all
    // accounts, not just one.
    addAccount("b", "bea@example.com");
    add({.thread = "t", .message = "m1"});
    add({.account = "b", .thread = "u", .message = "m2"});
    auto storage = std::make_shared<CountingOnDeviceStorage>(true);
    const auto help = engine(answeringModel(), storage);

    // The storage already holds true, so this call neither saves nor starts a pass, though two
    // mails are waiting.
    main.run(help->setEnabled(true));
    EXPECT_EQ(storage->saves, 0);
    EXPECT_TRUE(asked.empty()) << "the current value starts no pass";

    main.run(help->refresh());
    ASSERT_EQ(rows().size(), 2u);
    main.run(help->setEnabled(false));
    EXPECT_EQ(storage->saves, 1);
    EXPECT_FALSE(storage->settings.isEnabled);
    EXPECT_TRUE(rows().empty());
    // Asks the engine as well as the storage, so both must agree that help is off.
    EXPECT_FALSE(main.run(help->currentSettings()).isEnabled);
    main.run(help->refresh());
    EXPECT_TRUE(rows().empty()) << "switched off, a pass stores nothing";

    // On again with the model unavailable: saved, and nothing else.
    availability = OnDeviceAvailability::unavailable(OnDeviceAvailability::Reason::modelNotReady);
    // Emptied so that the check for no asked mails below speaks of this switch-on alone.
    asked.clear();
    main.run(help->setEnabled(true));
    // One save for switching off and one for switching on; the lack of a model does not prevent
    // the setting from being kept.
    EXPECT_EQ(storage->saves, 2);
    EXPECT_TRUE(storage->settings.isEnabled);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(rows().empty());

    // Available once more, switching on fills the table again.
    main.run(help->setEnabled(false));
    availability = OnDeviceAvailability::available();
    // The mails are still recent and their rows were deleted, so both are pending again. The pass
    // has finished when setEnabled() returns, as the rows are checked right away.
    main.run(help->setEnabled(true));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(OnDeviceHelpTest, AnUnreadyModelLeavesStoredRowsAlone) {
    const auto help = engine(answeringModel());
    add({.thread = "t", .message = "m1", .age = 120'000});
    main.run(help->refresh());
    const auto before = rows();
    ASSERT_EQ(before.size(), 1u);

    availability = OnDeviceAvailability::unavailable(OnDeviceAvailability::Reason::modelNotReady);
    // The reply makes the stored row of t outdated, and u has none. Both would be work for a pass,
    // yet the old row must stay as it is while the model is not ready.
    add({.thread = "t", .message = "m2"});
    add({.thread = "u", .message = "m3"});
    main.run(help->refresh());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(asked.size(), 1u);
}

// Every pass asks for the model's availability once before it reads; one that finds a mail asks
// again before that mail and after its cycle. So a pass over one new mail asks three times and a
// pass that finds nothing once.
TEST_F(OnDeviceHelpTest, RefreshesDuringAPassMakeItGoRoundExactlyOnceMore) {
    holdsEachMail = true;
    const auto help = engine(answeringModel());
    add({.thread = "t", .message = "m1"});
    // Spawned rather than run to its end, because the pass has to stay parked in the summariser
    // while the test calls refresh() again.
    Task pass = Task::spawn(main.executor(), [&help] { return help->refresh(); });
    ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() == 1; }, 10s));
    // Each of these returns while the first pass is still held, and without a check of its own:
    // the count stays at the two made before the mail was summarised.
    for (int i = 0; i < 3; ++i) main.run(help->refresh());
    EXPECT_EQ(availabilityChecks, 2);
    clock.advance(1s);
    ASSERT_TRUE(main.runUntil([&] { return pass.isFinished(); }, 10s));
    // Two checks before the sleep, one after the cycle and one for the extra round, which finds
    // nothing. A round for each of the three refreshes would have made six.
    EXPECT_EQ(availabilityChecks, 4);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(OnDeviceHelpTest, ABurstOfCommitsDuringAPassCostsAtMostOneMore) {
    holdsEachMail = true;
    const auto help = engine(answeringModel());
    add({.thread = "t", .message = "m1"});
    // run() does not return by itself; it makes passes as commits arrive until the task is
    // cancelled at the end of the test.
    Task loop = Task::spawn(main.executor(), [&help] { return help->run(); });
    ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() == 1; }, 10s));
    for (int i = 0; i < 100; ++i) {
        // Replies in a read thread: changes of "message" that choose nothing.
        add({.thread = "read", .message = "r" + std::to_string(i), .unread = false});
    }
    clock.advance(1s);
    ASSERT_TRUE(main.runUntil([&] { return availabilityChecks >= 4; }, 10s));
    // Reaching four checks does not show that no more follow. These turns of the loop give a
    // surplus pass the chance to appear before the count is compared.
    for (int i = 0; i < 20; ++i) main.runUntilIdle();
    EXPECT_EQ(availabilityChecks, 4);

    // Afterwards each commit makes a pass of its own.
    add({.thread = "u", .message = "m2"});
    // The mail is noted before its answer is held, so this holds true while the second pass is
    // still asleep.
    ASSERT_TRUE(main.runUntil([&] { return asked.size() == 2; }, 10s));
    loop.cancel();
    // Wakes a summariser still sleeping on the clock, so that the cancelled loop can finish and
    // the queue drains before `help` goes out of scope.
    clock.advance(1s);
    main.runUntilNoWork();
}

TEST_F(OnDeviceHelpTest, AwaitingReadsNothingWithoutAnAllowanceOrThreads) {
    const auto help = engine(answeringModel());
    // An empty list of threads and an allowance of zero each end the call before the model's
    // availability is checked.
    main.run(help->awaitSummaries({}, 3s));
    main.run(help->awaitSummaries({{"a", "t"}}, 0s));
    EXPECT_EQ(availabilityChecks, 0) << "returned before anything else";

    // All current: one look, no sleep, no pass.
    add({.thread = "t", .message = "m1"});
    main.run(help->refresh());
    // Reset so that the count below covers the awaiter's own check alone; a pass started by it
    // would add to that.
    availabilityChecks = 0;
    main.run(help->awaitSummaries({{"a", "t"}}, 3s));
    EXPECT_EQ(availabilityChecks, 1);
    EXPECT_EQ(clock.sleeperCount(), 0u);

    // Without a model there is nothing to wait for.
    availability = OnDeviceAvailability::unavailable(OnDeviceAvailability::Reason::deviceNotEligible);
    add({.thread = "u", .message = "m2"});
    // The thread has no summary and 3 s are allowed, yet the call returns without sleeping,
    // because no pass could write one.
    main.run(help->awaitSummaries({{"a", "u"}}, 3s));
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_TRUE(asked.size() == 1) << "no pass was started";
}

TEST_F(OnDeviceHelpTest, AwaitingReturnsOnceAPassWroteTheSummary) {
    const auto help = engine(answeringModel());
    add({.thread = "t", .message = "m1"});
    Task waiting = Task::spawn(main.executor(), [&help] { return help->awaitSummaries({{"a", "t"}}, 3s); });
    // The model does not hold its mails in this test, so the one sleeper is the awaiter, waiting
    // between two looks while the pass has already written the row.
    ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() == 1 && rows().size() == 1; }, 10s));
    EXPECT_FALSE(waiting.isFinished());
    // The awaiter is not woken by the write; it notices the row at its next look, 25 ms after the
    // previous one.
    clock.advance(25ms);
    ASSERT_TRUE(main.runUntil([&] { return waiting.isFinished(); }, 10s));
}

TEST_F(OnDeviceHelpTest, AThreadNeverChosenKeepsTheAwaiterPollingUntilTheAllowanceIsSpent) {
    const auto help = engine(answeringModel());
    // Two days old and so outside the 24 h window: no pass will ever write a row for this thread.
    add({.thread = "old", .message = "m1", .age = 2 * kDayMilliseconds});
    Task waiting = Task::spawn(main.executor(), [&help] { return help->awaitSummaries({{"a", "old"}}, 3s); });
    // Each look starts a pass, which asks once and finds nothing.
    int looks = 0;
    for (;;) {
        ++looks;
        ASSERT_TRUE(main.runUntil(
            [&] {
                // One check by the awaiter itself plus one for each pass it started. Waiting until
                // the engine is idle as well lets each pass end before the clock moves on.
                return clock.sleeperCount() == 1 && availabilityChecks == 1 + looks && !main.run(help->isProcessing());
            },
            10s))
            << looks;
        // 3 s in steps of 25 ms make 120 looks. The first is at 0 ms and the 120th at 119 × 25 =
        // 2975 ms, so the awaiter is still waiting here and the next step spends the allowance.
        if (looks == 120) break;
        clock.advance(25ms);
    }
    EXPECT_FALSE(waiting.isFinished());
    clock.advance(25ms);
    ASSERT_TRUE(main.runUntil([&] { return waiting.isFinished(); }, 10s));
    EXPECT_EQ(availabilityChecks, 121) << "no look once the 3 s were spent";
    EXPECT_TRUE(asked.empty());
}

TEST(OnDeviceHelpSettings, ReadEnabledUnlessTheyPlainlySayOff) {
    const auto defaults = std::make_shared<InMemoryUserDefaults>();
    DefaultsOnDeviceHelpStorage storage(defaults);
    const std::string key(DefaultsOnDeviceHelpStorage::key);
    EXPECT_TRUE(storage.load().isEnabled) << "nothing stored";
    // Only an object whose isEnabled is the boolean false switches help off. A missing key, the
    // string "no", an array or a string holding broken JSON all read as on. The parenthesised json
    // constructor makes a JSON string and does not parse it.
    const struct {
        nlohmann::json stored;
        bool isEnabled;
    } cases[] = {
        {nlohmann::json::object(), true},
        {nlohmann::json{{"isEnabled", false}}, false},
        {nlohmann::json{{"isEnabled", true}}, true},
        {nlohmann::json{{"isEnabled", "no"}}, true},
        {nlohmann::json("{\"isEnabled\": false"), true},
        {nlohmann::json::array(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.dump());
        defaults->setValue(key, c.stored);
        EXPECT_EQ(storage.load().isEnabled, c.isEnabled);
    }
    storage.save({.isEnabled = false});
    EXPECT_EQ(defaults->value(key), (nlohmann::json{{"isEnabled", false}}));
    // A new storage over the same defaults reads the saved value, so the setting lives in the
    // defaults and not in the storage object.
    EXPECT_FALSE(DefaultsOnDeviceHelpStorage(defaults).load().isEnabled);

    InMemoryOnDeviceHelpStorage memory(false);
    EXPECT_FALSE(memory.load().isEnabled);
    memory.save({.isEnabled = true});
    EXPECT_TRUE(memory.load().isEnabled);
}

// The newest message of each candidate is found through the message index, never by reading the
// thread's messages in full or every message.
TEST(OnDeviceHelpQuery, FindsTheNewestMessageThroughTheMessageIndex) {
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 4};
    Store store(directory.file("fixture.sqlite").string(), runtime);
    // The number of threads depends on the size the tests are run at; the plan must be the same
    // for either.
    const std::int64_t threads = bySize<std::int64_t>(50'000, 2'000);
    (void)blockOn(runtime.workers(), SyntheticMailbox::populate(store, SyntheticMailbox::Options(threads, 2, 1, 0.8, 250)));
    const auto plan = blockOn(runtime.workers(), store.read([](Connection& db) {
        return detail::queryPlan(db, OnDeviceHelp::candidateQuery());
    }));
    std::string text;
    // Joins the steps into one text, so the checks do not depend on which step of the plan
    // mentions the message table.
    for (const auto& step : plan) text += step.detail + "\n";
    // Matched as a prefix, so a scan of any table whose name begins with "message", such as
    // message_body, fails this too.
    EXPECT_THAT(text, Not(HasSubstr("SCAN message"))) << text;
    // Both columns must be bound: a search on account_id alone would go through all messages of
    // the account. The wording is SQLite's own plan output.
    EXPECT_THAT(text, HasSubstr("SEARCH message USING INDEX message_thread (account_id=? AND thread_id=?)")) << text;
    // Ties the query to the stacks that count; "none" is not among them, which is why the
    // "unstacked" mail is never chosen.
    EXPECT_THAT(OnDeviceHelp::candidateQuery(), HasSubstr("AND t.stack IN ('mustSee', 'fyi', 'low')"));
}

}  // namespace
}  // namespace velmo
