/*
 * Runs scripts of words through a SyntheticMail writer and checks what reaches an in-memory store,
 * the practice mailbox's arrivals, the notification callback and the dump file. The fixture's
 * started() builds a mailbox source, trims it to the wanted accounts and spaces and starts the
 * writer over it; it has to come before a test touches the writer or the source. The fixture's
 * tests then await scripts on the main executor and read the store back. Clock and sleep are
 * injected, so dates can be compared exactly and waits are recorded instead of spent.
 */
#include "ui/practice/synthetic_mail.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/arrival_threads.hpp"
#include "core/store/thread_label.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/notifications/recording_notification_presenter.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using MailStep = SyntheticMail::Step;
using Plain = MailStep::Plain;

// Whole milliseconds, so an expected date is this value minus a small count, with no rounding in
// between.
const WallTime kNow{std::chrono::milliseconds(1'793'534'400'000)};

// One call of the writer's respond callback, kept whole so that a test compares the response and
// its target in a single check.
struct Answered {
    NotificationResponse response;
    NotificationTarget target;
    bool operator==(const Answered&) const = default;
};

class SyntheticMailTest : public ::testing::Test {
protected:
    // The writer is stopped while the fixture is still whole: its callbacks capture the fixture
    // and append to sleeps and answered, which are destroyed before writer. The null check covers
    // a test that ends without calling started().
    ~SyntheticMailTest() override {
        if (writer) main.run(writer->stop());
    }

    // A writer over a practice mailbox that shows `accounts` accounts and `spaces` spaces.
    SyntheticMail& started(std::size_t accounts, std::size_t spaces) {
        source = SyntheticInboxSource::make({.scenario = InboxScenario::small,
                                             .now = kNow,
                                             .provider = std::make_shared<SimulatedMailProvider>(1ms),
                                             .clock = ActionClock::system(),
                                             .executor = main.executor()});
        // One snapshot serves both loops, so the indices stay put while entries are removed. With
        // accounts = 1 the first loop starts at index 1: the first account stays and those after
        // it go.
        const SidebarSnapshot sidebar = source->mailbox().sidebar(std::nullopt);
        // Trimming can only take away, so the scenario must begin with at least as many as asked.
        // EXPECT is used because a gtest ASSERT returns without a value, and this function returns
        // a reference.
        EXPECT_GE(sidebar.accounts.size(), accounts);
        EXPECT_GE(sidebar.spaces.size(), spaces);
        for (std::size_t i = accounts; i < sidebar.accounts.size(); ++i) main.run(source->remove(sidebar.accounts[i].id));
        for (std::size_t i = spaces; i < sidebar.spaces.size(); ++i) main.run(source->removeSpace(sidebar.spaces[i].id));
        writer = std::make_shared<SyntheticMail>(
            store, source,
            SyntheticMail::Environment{.main = main.executor(),
                                       .clock = [] { return kNow; },
                                       .sleep = [this](Duration slept) -> asio::awaitable<void> {
                                           // Notes the wait and returns at once, so a script with
                                           // waits takes no real time.
                                           sleeps.push_back(slept);
                                           co_return;
                                       },
                                       .dumpFolder = folder.path() / "velmo"});
        // Set before start(), and only records: no response changes the store in these tests.
        writer->respond = [this](NotificationResponse response, NotificationTarget target) -> asio::awaitable<void> {
            answered.push_back({std::move(response), std::move(target)});
            co_return;
        };
        main.run(writer->start(source));
        // Tests index accounts() and spaces() directly, so the writer's own view has to match the
        // trimmed mailbox.
        EXPECT_EQ(writer->accounts().size(), accounts);
        EXPECT_EQ(writer->spaces().size(), spaces);
        return *writer;
    }

    // Callers index the result by order of writing, not by date: after "burst mail" the sixth row
    // is arrival-6, although the fifth is newer.
    std::vector<MailThread> threads() {
        return store.readSync([](Connection& db) {
            return MailRecords::fetchAll<MailThread>(db, "SELECT * FROM thread ORDER BY rowid");
        });
    }
    std::vector<Message> messages(const std::string& account, const std::string& thread) {
        return store.readSync([&](Connection& db) { return Message::fetchThreadMessages(db, account, thread); });
    }
    // A missing body row and a row without text both come back as nullopt.
    std::optional<std::string> bodyOf(const std::string& account, const std::string& message) {
        return store.readSync([&](Connection& db) {
            const auto body = MailRecords::fetchByKey<MessageBody>(db, {account, message});
            return body ? body->text : std::nullopt;
        });
    }
    // Waits until the practice mailbox's arrivals satisfy `wanted`.
    bool arrivalsReach(const std::function<bool(const std::vector<ThreadSummary>&)>& wanted) {
        return main.runUntil([&] { return wanted(source->mailbox().arrivals); }, 10s);
    }

    // Members are destroyed in reverse order, so the executor, the store and the folder outlive
    // the source and the writer that use them.
    ManualMainExecutor main;
    Store store = Store::inMemory();
    TemporaryDirectory folder;
    std::shared_ptr<SyntheticInboxSource> source;
    std::shared_ptr<SyntheticMail> writer;
    std::vector<Duration> sleeps;
    std::vector<Answered> answered;
};

// A word that does not match yields no step and no error. In the fifth case all ten words fail: by
// capitals, by an empty, negative or non-finite wait, by trailing letters, or, for 1e999, by a
// number beyond the range of a double.
TEST(SyntheticMailScript, ReadsItsWordsExactlyAndOnlyFiniteWaitsOfZeroOrMore) {
    // A plain click is the Open response, while click:summary is a step of its own, because it
    // aims at the summary and not at a thread.
    const NotificationResponse open{NotificationResponse::Open{}};
    const NotificationResponse copy{NotificationResponse::Action{NotificationAction::copyCode}};
    const struct {
        std::string_view script;
        std::vector<MailStep> steps;
    } cases[] = {
        {"mail mail", {MailStep{Plain::mail}, MailStep{Plain::mail}}},
        {"  mail   reply ", {MailStep{Plain::mail}, MailStep{Plain::reply}}},
        {"   ", {}},
        {"", {}},
        {"Mail MAIL wait: wait:soon wait:-1 wait:nan wait:inf wait:1e999 wait:0.5s click:Summary", {}},
        {"wait:0.5 wait:0 wait:2", {MailStep{MailStep::Wait{0.5}}, MailStep{MailStep::Wait{0}}, MailStep{MailStep::Wait{2}}}},
        {"click click:summary do:copy", {MailStep{MailStep::Respond{open}}, MailStep{Plain::openSummary}, MailStep{MailStep::Respond{copy}}}},
        {"yes no show hide dump", {MailStep{MailStep::Answer{true}}, MailStep{MailStep::Answer{false}}, MailStep{MailStep::ShowContent{true}},
                                   MailStep{MailStep::ShowContent{false}}, MailStep{Plain::dump}}},
    };
    for (const auto& each : cases) EXPECT_EQ(SyntheticMail::parse(each.script), each.steps) << each.script;
}

// Two mails in one script show that consecutive arrivals take different subjects and senders while
// their ids count up from 1.
TEST_F(SyntheticMailTest, NewMailGoesToTheSecondAccountAndFirstSpaceFromTheTables) {
    SyntheticMail& mail = started(2, 2);
    const AccountSummary second = mail.accounts()[1];
    main.run(mail.run("mail mail wait:0.5"));
    // The script's number is in seconds, so 0.5 arrives as 500 ms. It is the only entry: writing
    // the two mails asks for no sleep.
    EXPECT_EQ(sleeps, std::vector<Duration>{500ms});

    const std::vector<MailThread> written = threads();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].id, "arrival-1");
    EXPECT_EQ(written[1].id, "arrival-2");
    EXPECT_EQ(written[0].subject, "Draft of the proposal");
    EXPECT_EQ(written[1].subject, "Question about the invoice");
    EXPECT_EQ(written[0].accountID, second.id);
    // A new mail is dated 100 ms before the writer's clock: 1'793'534'400'000 - 100 =
    // 1'793'534'399'900.
    EXPECT_EQ(written[0].lastDate, Timestamp{Timestamp::fromDate(kNow).milliseconds - 100});
    EXPECT_TRUE(written[0].isUnread && written[0].inInbox);
    EXPECT_EQ(written[0].stack, Stack::mustSee);
    ASSERT_EQ(written[0].participants().size(), 1u);
    EXPECT_EQ(written[0].participants()[0].name, "Tomas Lindqvist");
    EXPECT_EQ(written[1].participants()[0].name, "Ines Varga");

    const std::vector<Message> first = messages(second.id, "arrival-1");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, "arrival-1-m1");
    // The recipient is the account's bare address, without a display name.
    EXPECT_EQ(first[0].to, (std::vector<MailAddress>{{std::nullopt, second.email}}));
    EXPECT_EQ(bodyOf(second.id, "arrival-1-m1"),
              "Hello,\n\nThanks, that works for me. I have added the two points we talked about. It is about the plan "
              "for the spring issue: the three open pages, the order of the interviews and the photo for the cover. "
              "Nothing else has changed since the last round.\n\nBest,\nTomas Lindqvist");
    // A thread's space is kept as a label whose id is the space's id.
    const auto labels = store.readSync([&](Connection& db) { return ArrivalThreads::spaceLabelIDs(db, second.id, "arrival-1"); });
    EXPECT_EQ(labels, std::vector<std::string>{mail.spaces()[0].id});
}

// With one account the words aimed at the second account have nowhere to write and are skipped
// without an error.
TEST_F(SyntheticMailTest, WithOneAccountOnlyTheBurstsFifthThreadIsWritten) {
    SyntheticMail& mail = started(1, 2);
    main.run(mail.run("mail fyi code"));
    EXPECT_TRUE(threads().empty());
    // Skipped words do not advance the counter, which is why the burst's thread below is arrival-1
    // and not arrival-4.
    EXPECT_EQ(mail.counter(), 0);

    // Four of the burst's five threads belong to the second account and drop out here; the fifth
    // goes to the first account.
    main.run(mail.run("burst"));
    const std::vector<MailThread> written = threads();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].id, "arrival-1");
    EXPECT_EQ(written[0].accountID, mail.accounts()[0].id);
}

TEST_F(SyntheticMailTest, ABurstWritesFiveThreadsTheLastNewestInTheFirstAccountAndSecondSpace) {
    SyntheticMail& mail = started(2, 2);
    main.run(mail.run("burst code"));
    const std::vector<MailThread> written = threads();
    ASSERT_EQ(written.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(written[i].id, "arrival-" + std::to_string(i + 1));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(written[i].accountID, mail.accounts()[1].id);
    EXPECT_EQ(written[4].accountID, mail.accounts()[0].id);
    // The fifth must be strictly newer than the other four, since words such as read and click act
    // on the newest thread.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_LT(written[i].lastDate, written[4].lastDate);
    const auto labels = store.readSync(
        [&](Connection& db) { return ArrivalThreads::spaceLabelIDs(db, mail.accounts()[0].id, "arrival-5"); });
    EXPECT_EQ(labels, std::vector<std::string>{mail.spaces()[1].id});
    // The sign-in code: no space, the code in its text.
    EXPECT_EQ(written[5].subject, "Your Keyhold sign-in code");
    EXPECT_EQ(written[5].snippet, "Your Keyhold verification code is 482913. It expires in 15 minutes.");
    // The fixed text has 60 characters and the inserted name 7, so the snippet is 67 long.
    EXPECT_EQ(written[5].snippet->size(), 60 + std::string_view("Keyhold").size());
    const auto none = store.readSync(
        [&](Connection& db) { return ArrivalThreads::spaceLabelIDs(db, mail.accounts()[1].id, "arrival-6"); });
    EXPECT_TRUE(none.empty());
}

TEST_F(SyntheticMailTest, RepliesComeFromTheOtherPartyOrTheUser) {
    SyntheticMail& mail = started(2, 1);
    const AccountSummary second = mail.accounts()[1];
    // The read in the middle matters: a new mail is unread anyway, so only after a read can the
    // unread state be put down to the reply.
    main.run(mail.run("mail read reply"));
    std::vector<MailThread> written = threads();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].messageCount, 2);
    EXPECT_TRUE(written[0].isUnread) << "a reply from the other side is unread again";
    EXPECT_EQ(written[0].snippet, "One more thing: the numbers on page three do not match the summary yet.");
    std::vector<Message> thread = messages(second.id, "arrival-1");
    ASSERT_EQ(thread.size(), 2u);
    EXPECT_EQ(thread[1].id, "arrival-1-m2");
    EXPECT_EQ(thread[1].from->name, "Tomas Lindqvist");
    // The thread's date follows its newest message.
    EXPECT_EQ(written[0].lastDate, thread[1].date);

    // Read again first, because the reply left the thread unread; the own reply then has a read
    // state to preserve.
    main.run(mail.run("read own"));
    written = threads();
    EXPECT_EQ(written[0].messageCount, 3);
    EXPECT_FALSE(written[0].isUnread) << "the user's own reply leaves the read state";
    thread = messages(second.id, "arrival-1");
    ASSERT_EQ(thread.size(), 3u);
    EXPECT_EQ(thread[2].id, "arrival-1-m3");
    EXPECT_EQ(thread[2].from, (MailAddress{std::nullopt, second.email}));
    EXPECT_EQ(thread[2].to.at(0).name, "Tomas Lindqvist");
    // The user's address carries no name, so the sign-off falls back to the address itself.
    EXPECT_TRUE(bodyOf(second.id, "arrival-1-m3")->ends_with("Best,\n" + second.email));
}

TEST_F(SyntheticMailTest, ReadArchiveAndClicksActOnTheNewestThread) {
    SyntheticMail& mail = started(2, 0);
    // With no thread to aim at, click produces no response, while click:summary still does.
    // Without spaces its target is a Space holding nullopt.
    main.run(mail.run("click click:summary"));
    ASSERT_EQ(answered.size(), 1u) << "a click on an empty store does nothing";
    EXPECT_EQ(answered[0], (Answered{NotificationResponse{NotificationResponse::Open{}},
                                     NotificationTarget{NotificationTarget::Space{std::nullopt}}}));

    // The burst writes arrival-1 to arrival-5 and mail adds arrival-6. The four words after them
    // all act on arrival-5, which has the latest date though not the highest number.
    main.run(mail.run("burst mail read archive click do:archive"));
    const std::vector<MailThread> written = threads();
    ASSERT_EQ(written.size(), 6u);
    // arrival-6 is dated 100 ms back, before the burst's fifth (96 ms back), the newest of all.
    EXPECT_FALSE(written[4].isUnread);
    EXPECT_FALSE(written[4].inInbox);
    for (std::size_t i : {0, 1, 2, 3, 5}) EXPECT_TRUE(written[i].isUnread && written[i].inInbox) << i;
    // The thread is already archived when the clicks come, so the newest thread is chosen by date
    // whether or not it is still in the inbox.
    const NotificationTarget newest{NotificationTarget::Thread{{mail.accounts()[0].id, "arrival-5"}}};
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[1], (Answered{NotificationResponse{NotificationResponse::Open{}}, newest}));
    EXPECT_EQ(answered[2],
              (Answered{NotificationResponse{NotificationResponse::Action{NotificationAction::archive}}, newest}));
}

TEST_F(SyntheticMailTest, TheMirrorShowsTheInboxArrivalsAsTheListDoes) {
    SyntheticMail& mail = started(2, 1);
    const AccountSummary second = mail.accounts()[1];
    main.run(mail.run("mail"));
    // The mirror follows the store asynchronously, so a finished script does not mean that the
    // arrivals are up to date yet.
    ASSERT_TRUE(arrivalsReach([](const auto& list) { return list.size() == 1; }));
    // Taken as a copy, because later scripts change the list it comes from.
    ThreadSummary shown = source->mailbox().arrivals[0];
    EXPECT_EQ(shown.id, (ThreadID{second.id, "arrival-1"}));
    EXPECT_EQ(shown.subject, "Draft of the proposal");
    EXPECT_EQ(shown.participants, (std::vector<Participant>{{"Tomas Lindqvist", "tomas@lindqvist.example.net"}}));
    EXPECT_EQ(shown.messageCount, 1);
    EXPECT_TRUE(shown.isUnread);
    EXPECT_EQ(shown.stack, StackKind::mustSee);
    EXPECT_EQ(shown.spaceIDs, std::vector<std::string>{mail.spaces()[0].id});
    EXPECT_FALSE(shown.includesMe);
    EXPECT_FALSE(shown.isLastFromMe);
    EXPECT_EQ(shown.lastDate, Timestamp{Timestamp::fromDate(kNow).milliseconds - 100}.date());

    main.run(mail.run("read"));
    // The size is tested first, so list[0] is not touched while the list is empty.
    ASSERT_TRUE(arrivalsReach([](const auto& list) { return list.size() == 1 && !list[0].isUnread; }));

    main.run(mail.run("own"));
    ASSERT_TRUE(arrivalsReach([](const auto& list) { return list.size() == 1 && list[0].messageCount == 2; }));
    shown = source->mailbox().arrivals[0];
    EXPECT_TRUE(shown.includesMe);
    EXPECT_TRUE(shown.isLastFromMe);
    EXPECT_EQ(shown.participants.size(), 1u) << "the user is not among the participants";

    main.run(mail.run("archive"));
    // Archiving takes the thread out of the arrivals by clearing its inbox flag; its row stays in
    // the store.
    ASSERT_TRUE(arrivalsReach([](const auto& list) { return list.empty(); }));
}

TEST_F(SyntheticMailTest, AThreadWithoutMessagesOrAKnownAccountComparesOptionally) {
    started(1, 0);
    // The account is absent from the empty address map passed below, and the thread has no
    // messages, so both the user's address and the last sender are missing.
    const MailThread stray =
        MailThread::withParticipants("elsewhere", "stray", std::nullopt, std::nullopt, {}, Timestamp{5}, 0, false, true,
                                     Stack::low, false, std::nullopt);
    const ThreadSummary shown =
        store.readSync([&](Connection& db) { return SyntheticMail::summary(stray, {}, db); });
    EXPECT_FALSE(shown.includesMe);
    // Two empty optionals compare equal, so the missing sender counts as the missing user.
    EXPECT_TRUE(shown.isLastFromMe) << "without the user's address and without messages";
    EXPECT_EQ(shown.subject, "");
    EXPECT_EQ(shown.lastDate, Timestamp{5}.date());
}

TEST_F(SyntheticMailTest, ABodyAloneChangesNoSummary) {
    SyntheticMail& mail = started(2, 1);
    // The address map is captured by value, so the function still owns it after being moved into
    // the observation.
    std::function<std::vector<ThreadSummary>(Connection&)> fetch = [emails = std::map<std::string, std::string>{}](
                                                                       Connection& db) {
        return SyntheticMail::arrivals(db, emails);
    };
    // Written before the observation starts, so the first delivery already holds the thread.
    main.run(mail.run("mail"));
    AsyncStream<std::vector<ThreadSummary>> observed = store.observeReads(std::move(fetch));
    std::vector<std::vector<ThreadSummary>> delivered;
    Task reading = Task::spawn(main.executor(), [&]() -> asio::awaitable<void> {
        while (auto list = co_await observed.next()) delivered.push_back(std::move(*list));
    });
    // The first delivery has to arrive before the body is changed; otherwise the change could be
    // part of it and the test would show nothing.
    ASSERT_TRUE(main.runUntil([&] { return delivered.size() == 1; }, 10s));
    const std::string account = mail.accounts()[1].id;
    main.run(store.write([&](Connection& db) {
        MailRecords::upsert(db, MessageBody{.accountID = account, .messageID = "arrival-1-m1", .text = "changed"});
    }));
    // The absence of a delivery cannot be awaited, so a change that does alter the summary
    // follows. Had the body caused a delivery, delivered[1] would still be unread.
    main.run(mail.run("read"));
    ASSERT_TRUE(main.runUntil([&] { return delivered.size() == 2; }, 10s));
    EXPECT_FALSE(delivered[1].at(0).isUnread) << "the next delivery is the read, not the body";
    // The coroutine refers to observed and delivered on this stack frame, so it must have ended
    // before the test returns.
    reading.cancel();
    main.run(reading.joinToTheEnd(WaitErrors::dropped));
}

TEST_F(SyntheticMailTest, EachDumpAddsAnEntryToThePrivateFile) {
    SyntheticMail& mail = started(2, 1);
    // This run leaves no entry in the file either: the text compared below holds only the two
    // later dumps.
    main.run(mail.run("dump"));
    EXPECT_TRUE(mail.dumps().empty()) << "nothing to ask without a presenter";

    auto recorder = std::make_shared<RecordingNotificationPresenter>(
        main.executor(), RecordingNotificationPresenter::Environment{.main = main.executor(),
                                                                     .launcherBadge =
                                                                         [](std::int64_t count) {
                                                                             return std::optional<std::string>(
                                                                                 std::to_string(count));
                                                                         },
                                                                     .folder = folder.path()});
    mail.reporter = recorder;
    main.run(mail.run("dump"));
    // Changed between two dumps, so the entries differ and the second shows that the file is
    // appended to, not replaced.
    main.run(recorder->setBadge(2));
    main.run(mail.run("dump"));
    const std::filesystem::path file = folder.path() / "velmo" / std::string(SyntheticMail::kDumpName);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The first entry was written before a badge was set, hence "nothing". A blank line separates
    // the entries.
    EXPECT_EQ(text.str(), "on display: \nlauncher badge: nothing\n\non display: \nlauncher badge: 2\n");
    struct stat made {};
    ASSERT_EQ(::stat(file.c_str(), &made), 0);
    // The mask strips the file type bits from st_mode; what remains is read and write for the
    // owner alone.
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace velmo
