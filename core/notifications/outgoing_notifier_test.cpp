/*
 * Runs the notifier against a real test database with a scripted presenter, in-memory settings and
 * a fixed clock. A typical test writes rows, runs one pass on the manually driven executor, then
 * compares the operations the presenter recorded with the marks left in the rows. Follow-on passes
 * matter as much as first ones: they show that a notice is not told twice, is withdrawn once its
 * condition ends, or is offered again after a refusal. Expected values can be exact because the
 * clock, the calendar and the order of execution are all under the test's control.
 */
#include "core/notifications/outgoing_notifier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/sending/draft_files.hpp"
#include "core/sending/follow_up_store.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_payload.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/draft.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using NotifierNotice = OutgoingNotice;
using Navigation = NotificationNavigation;
using NotifierScripted = ScriptedNotificationPresenter;

// The one time the clock of the actions gives, so a follow-up's mark and a re-armed reminder can
// be compared exactly instead of within a tolerance.
constexpr std::int64_t kNotifierNow = 1'767'000'000'000;
const MailAddress kNotifierAnn{.name = "A", .email = "a@example.org"};
const MailAddress kNotifierBo{.name = "B", .email = "b@example.org"};

// A failure whose text quotes mail, which must never reach the log.
struct NotifierDesktopRefusal : std::runtime_error {
    // The word "salary" is what the refusal test searches the captured log for, so the two must
    // change together.
    NotifierDesktopRefusal() : std::runtime_error("Subject: Your salary review") {}
};

// The scripted presenter, which can hold a pass at its question for what is delivered until the
// test lets it go.
class NotifierHoldingPresenter final : public NotificationPresenting {
public:
    asio::awaitable<NotificationAuthorization> authorization() override { return inner.authorization(); }
    asio::awaitable<bool> requestAuthorization() override { return inner.requestAuthorization(); }
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override {
        // Cleared before the wait, so one setting holds one round: the round that follows in the
        // same pass finds it false and goes straight through.
        if (holdsNext) {
            holdsNext = false;
            // Suspends here until the test yields a value into the gate; `held` is true for
            // exactly that time and tells the test that the pass has got this far.
            held = true;
            (void)co_await gate.next();
            held = false;
        }
        // The inner presenter records the question after the wait, so a round still held is not
        // yet in deliveredAsked().
        co_return co_await inner.deliveredIdentifiers();
    }
    asio::awaitable<void> apply(std::vector<NotificationOperation> operations) override {
        // Hands on the inner awaitable itself, so a scripted refusal reaches the notifier
        // unchanged when it awaits the result.
        return inner.apply(std::move(operations));
    }
    asio::awaitable<void> setBadge(std::int64_t count) override { return inner.setBadge(count); }

    // Stands for the number of rounds that reached the presenter, since a round asks once for what
    // is delivered. Unlike the number of applies, it also counts rounds that had nothing to post
    // or withdraw.
    std::size_t deliveredAsked() const {
        const auto calls = inner.calls();
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [](const NotifierScripted::Call& call) {
            return std::holds_alternative<NotifierScripted::DeliveredAsked>(call);
        }));
    }

    NotifierScripted inner;
    bool holdsNext = false;
    bool held = false;
    std::pair<AsyncStream<int>, AsyncStream<int>::Continuation> madeGate = AsyncStream<int>::make();
    // Refers into `madeGate`, which must stay declared above it because members are initialised in
    // declaration order.
    AsyncStream<int>& gate = madeGate.first;
};

// Keeps the posts in their order and drops the withdrawals, so a plan made only of withdrawals
// gives an empty result just as no plan does.
std::vector<NotificationPost> notifierPosts(const std::vector<NotificationOperation>& operations) {
    std::vector<NotificationPost> posts;
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) posts.push_back(post->post);
    }
    return posts;
}

NotificationOperation notifierWithdrawal(std::string identifier) {
    return {NotificationOperation::Withdraw{std::move(identifier)}};
}

// The defaults describe a finished send in thread "t1" that was never scheduled and carries no
// mark. A test names just the fields that make its row different.
struct NotifierSendRow {
    std::string id;
    ActionState state = ActionState::done;
    std::optional<Timestamp> scheduledFor{};
    std::optional<Timestamp> sentAt{};
    std::optional<bool> notified{};
    std::optional<std::string> threadID = "t1";
};

// Holds the notifier and everything it works with. The member order below matters twice: each
// member is built from those above it, and destruction runs the other way round.
class OutgoingNotifierTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a", "ann@example.com"); }
    void TearDown() override {
        // A task's coroutine uses the notifier and the presenter of this fixture. Cancelling and
        // then running the executor dry lets it unwind while both still exist, also when a failed
        // ASSERT left a test early.
        for (const Task& task : tasks) task.cancel();
        main.runUntilNoWork();
    }

    // A send row written as the queue leaves it, its payload's mail to A and B about "Q3".
    void insertSend(const NotifierSendRow& row, std::int64_t createdAt) {
        // Thread and state belong to the row, while schedule, sending time and mark sit in the
        // payload. This is why the notifier has to decode the payload to know whether a send was
        // told of.
        SendPayload payload{.draft = Draft{.id = "d-" + row.id, .accountID = "a", .updatedAt = Timestamp{1}},
                            .scheduledFor = row.scheduledFor,
                            .sentAt = row.sentAt,
                            .notified = row.notified};
        payload.mail.to = {kNotifierAnn, kNotifierBo};
        payload.mail.subject = "Q3";
        write([&](Connection& db) {
            MailRecords::insert(db, PendingAction{.id = row.id, .accountID = "a", .kind = ActionKind::send,
                                                  .threadID = row.threadID,
                                                  .payload = encodeSendPayloadColumn(payload),
                                                  .createdAt = Timestamp{createdAt}, .state = row.state});
        });
    }
    // A send that failed for good as the queue records it, from a draft to A and B.
    std::string failedSend(const std::string& draftID, std::vector<std::string> attachments = {}) {
        write([&](Connection& db) {
            MailRecords::insert(db, Draft{.id = draftID, .accountID = "a", .to = {kNotifierAnn, kNotifierBo},
                                          .subject = "Q3", .bodyText = "The numbers", .attachments = attachments,
                                          .updatedAt = Timestamp{5}});
        });
        // Goes through the real send, so the row, its payload and the link to the draft are the
        // ones a later retry works on. The failure is then recorded by hand, without any server.
        const SendReceipt receipt =
            main.run(actions->send(draftID, SendLimits::gmail, TimeZone::fixed(std::chrono::seconds(0))));
        write([&](Connection& db) {
            recordSendFailure(db, receipt.id, SendFailureReason::refused, Timestamp{kNotifierNow});
        });
        return receipt.id;
    }
    void insertMessage(const std::string& threadID, const std::string& id, std::int64_t date, MailAddress from,
                       std::vector<MailAddress> to) {
        write([&](Connection& db) {
            MailRecords::insert(db, Message{.accountID = "a", .id = id, .threadID = threadID, .from = from,
                                            .to = to, .date = Timestamp{date}});
        });
    }
    void insertThread(const std::string& threadID, const std::string& subject) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a", .id = threadID, .subject = subject,
                                               .lastDate = Timestamp{1}, .messageCount = 1});
        });
    }
    void insertFollowUp(const std::string& threadID, std::optional<Timestamp> firedAt,
                        std::optional<Timestamp> notifiedAt = std::nullopt) {
        // An empty `firedAt` is a follow-up still waiting for its time, and an empty `notifiedAt`
        // one that fired without being told of.
        write([&](Connection& db) {
            MailRecords::insert(db, FollowUpRecord{.accountID = "a", .threadID = threadID, .messageID = "m",
                                                   .sentAt = Timestamp{1}, .remindAt = Timestamp{2},
                                                   .firedAt = firedAt, .notifiedAt = notifiedAt});
        });
    }
    // A follow-up on "t" that fired, waiting on the user's message to A.
    void firedFollowUp() {
        insertThread("t", "Lunch");
        // Sent from the account's own address, which makes its recipient A the person the notice
        // names as not having replied.
        insertMessage("t", "m1", 10, {.email = "ann@example.com"}, {kNotifierAnn});
        insertFollowUp("t", Timestamp{20});
    }

    // Empty in two cases, a row that is gone and a payload that does not decode. Tests that read
    // it as "the row is gone" rely on the payloads here being well formed.
    std::optional<SendPayload> payload(const std::string& actionID) {
        const auto row = read([&](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {actionID}); });
        return row ? decodeSendPayloadColumn(row->payload) : std::nullopt;
    }
    std::optional<FollowUpRecord> followUp(const std::string& threadID) {
        return read([&](Connection& db) { return FollowUpRecord::find(db, "a", threadID); });
    }
    OutgoingNotifier::Snapshot snapshot() { return read(&OutgoingNotifier::snapshot); }
    void pass() { main.run(notifier.refresh()); }
    std::optional<Navigation> respond(NotificationResponse response, NotificationTarget target) {
        return main.run(notifier.respond(response, std::move(target)));
    }
    // The operations of the last apply, none when nothing was applied.
    std::vector<NotificationOperation> lastApplied() {
        // Looks at the whole history, so after a pass that applied nothing it still gives an
        // earlier pass's operations. To show that a pass applied nothing, compare the size of
        // applied() instead. Refused applies are included as well.
        const auto applied = presenter->inner.applied();
        return applied.empty() ? std::vector<NotificationOperation>{} : applied.back();
    }

    // Declared first so that it is destroyed last, after the notifier and the tasks that use its
    // executor.
    ManualMainExecutor main;
    TemporaryDirectory drafts;
    // The clock has an empty `sleep`, so what is built on it must not need to wait. The notifier
    // reads its time from here too.
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        store, ActionLabels::gmail(), ActionClock{.now = [] { return Timestamp{kNotifierNow}; }, .sleep = {}},
        MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
        SystemLabels::gmail(), DraftFiles(drafts.path()));
    std::shared_ptr<NotifierHoldingPresenter> presenter = std::make_shared<NotifierHoldingPresenter>();
    std::shared_ptr<InMemoryNotificationStorage> storage = std::make_shared<InMemoryNotificationStorage>();
    Calendar utc = *Calendar::gregorian("UTC");
    // Must come after the presenter, the storage and the calendar, which are passed to it already
    // built.
    OutgoingNotifier notifier{main.executor(), actions, presenter, storage, utc};
    std::vector<Task> tasks;
};

// Each row differs from a notifiable one in one respect, so a wrong filter shows up under that
// row's name.
TEST_F(OutgoingNotifierTest, ReadsTheFinishedSendsNotYetNotifiedInCreationOrder) {
    const Timestamp at{kNotifierNow};
    const auto after = [&](std::int64_t milliseconds) { return Timestamp{at.milliseconds + milliseconds}; };
    // The first two rows sit on both sides of the lateness limit: 120'000 ms after the scheduled
    // time is still on time, 120'001 ms is late and carries its time. A mail sent 5'000 ms early
    // is not late either.
    const NotifierSendRow rows[] = {
        {.id = "on-time", .scheduledFor = at, .sentAt = after(120'000)},
        {.id = "late", .scheduledFor = at, .sentAt = after(120'001)},
        {.id = "early", .scheduledFor = at, .sentAt = after(-5'000), .threadID = std::nullopt},
        {.id = "not-scheduled", .sentAt = after(0)},
        {.id = "never-went", .scheduledFor = at},
        {.id = "told", .scheduledFor = at, .sentAt = after(1), .notified = true},
        {.id = "failed", .state = ActionState::failed, .threadID = std::nullopt},
        {.id = "failed-told", .state = ActionState::failed, .notified = true},
        {.id = "waiting", .state = ActionState::queued, .scheduledFor = at},
    };
    std::int64_t created = 100;
    // Counts down, so creation order is the reverse of the table: "on-time" gets 100, "late" 99,
    // "early" 98 and "failed" 94. The expected list therefore begins with "failed" and ends with
    // "on-time"; reading in insertion order would fail.
    for (const NotifierSendRow& row : rows) insertSend(row, created--);
    // A failed send would normally stand, but with a payload that does not decode it appears
    // neither among the notices nor in the standing set, and it does not stop the other rows from
    // being read.
    write([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "unreadable", .accountID = "a", .kind = ActionKind::send,
                                              .payload = "{\"mail\": 7}", .state = ActionState::failed});
    });

    const std::vector<MailAddress> to{kNotifierAnn, kNotifierBo};
    const ThreadRef t1{"a", "t1"};
    // "failed-told" is standing without being a notice. Leaving it out of `standing` would make
    // the next pass withdraw a notification whose condition still holds. Sent mails are never
    // standing.
    const OutgoingNotifier::Snapshot expected{
        .notices = {{NotifierNotice::SendFailed{.actionID = "failed", .thread = std::nullopt, .to = to, .subject = "Q3"}},
                    {NotifierNotice::ScheduledSent{.actionID = "early", .thread = std::nullopt, .to = to, .subject = "Q3"}},
                    {NotifierNotice::ScheduledSent{.actionID = "late", .thread = t1, .to = to, .subject = "Q3",
                                           .lateAt = after(120'001)}},
                    {NotifierNotice::ScheduledSent{.actionID = "on-time", .thread = t1, .to = to, .subject = "Q3"}}},
        .standing = {"sendfailed/failed", "sendfailed/failed-told"}};
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(OutgoingNotifierTest, ReadsFiredFollowUpsWithTheRecipientsOfTheNewestOwnMessage) {
    insertThread("t", "Q3 plans");
    // An older message of the user's own, to someone else: taking the first own message instead of
    // the newest would give old@x.
    insertMessage("t", "m1", 1, {.email = "ann@example.com"}, {{.email = "old@x"}});
    // The account's address in other letters is still the user's own.
    insertMessage("t", "m2", 2, {.name = "Ann", .email = "ANN@Example.COM"}, {kNotifierAnn, kNotifierBo});
    // The newest message of the thread, but from someone else, so the search has to go past it to
    // m2.
    insertMessage("t", "m3", 3, {.email = "cleo@example.org"}, {{.email = "ann@example.com"}});
    insertFollowUp("t", Timestamp{5});
    // A thread without any message from the user still gives a notice, with a subject but no
    // recipients.
    insertThread("theirs", "Hello");
    insertMessage("theirs", "m4", 1, {.email = "cleo@example.org"}, {{.email = "ann@example.com"}});
    insertFollowUp("theirs", Timestamp{5});
    // Neither thread nor messages exist for this one; subject and recipients stay empty and the
    // notice is kept.
    insertFollowUp("no-thread", Timestamp{5});
    // Already told, so it is expected in `standing` alone, whereas "waiting" has not fired and is
    // expected in neither.
    insertFollowUp("told", Timestamp{5}, Timestamp{6});
    insertFollowUp("waiting", std::nullopt);

    OutgoingNotifier::Snapshot found = snapshot();
    // The follow-ups' order among themselves is not part of what a snapshot promises, so they are
    // sorted by identifier before the comparison.
    std::sort(found.notices.begin(), found.notices.end(),
              [](const NotifierNotice& a, const NotifierNotice& b) { return a.identifier() < b.identifier(); });
    const OutgoingNotifier::Snapshot expected{
        .notices = {{NotifierNotice::NoReply{.thread = {"a", "no-thread"}, .to = {}, .subject = ""}},
                    {NotifierNotice::NoReply{.thread = {"a", "t"}, .to = {kNotifierAnn, kNotifierBo}, .subject = "Q3 plans"}},
                    {NotifierNotice::NoReply{.thread = {"a", "theirs"}, .to = {}, .subject = "Hello"}}},
        .standing = {"followup/a/no-thread", "followup/a/t", "followup/a/theirs", "followup/a/told"}};
    EXPECT_EQ(found, expected);
}

// Follows one failure through its whole life: posted and marked, left alone while it stands,
// withdrawn after the retry.
TEST_F(OutgoingNotifierTest, PostsAFailedSendOnceKeepsItWhileItStandsAndWithdrawsItOnceRetried) {
    const std::string id = failedSend("draft-1");
    pass();
    const std::vector<NotificationPost> posts = notifierPosts(lastApplied());
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts[0].identifier, "sendfailed/" + id);
    EXPECT_EQ(posts[0].title, "Couldn\u2019t send. Try again");
    EXPECT_EQ(posts[0].subtitle, "To A and B");
    EXPECT_EQ(payload(id)->notified, true);

    // Notified, the failure still stands: its notification is neither posted again nor withdrawn.
    pass();
    // Still one apply in total, the one of the first pass. The mark prevents a second post and the
    // standing set prevents a withdrawal.
    EXPECT_EQ(presenter->inner.applied().size(), 1U);
    EXPECT_EQ(snapshot().standing, std::set<std::string>{"sendfailed/" + id});

    EXPECT_EQ(respond({NotificationResponse::Action{NotificationAction::retrySend}},
                      {NotificationTarget::SendFailure{.actionID = id, .thread = std::nullopt}}),
              std::nullopt);
    EXPECT_FALSE(payload(id).has_value());  // the queue holds the draft's new send instead
    pass();
    // The identifier is still delivered but its row no longer stands, and this difference is what
    // yields the withdrawal.
    EXPECT_EQ(lastApplied(), std::vector<NotificationOperation>{notifierWithdrawal("sendfailed/" + id)});
}

TEST_F(OutgoingNotifierTest, RetrySendsAgainWithinGmailsLimits) {
    const std::filesystem::path file = drafts.file("report.bin");
    // The temporary stream closes at the end of the statement, so the byte is on disk before
    // resize_file, which needs an existing file, touches it.
    std::ofstream(file).put('x');
    const struct {
        const char* name;
        std::uintmax_t bytes;
        // The limit itself is allowed: 25'000'000 bytes go out again, 25'000'001 do not.
        bool retried;
    } cases[] = {{"at the attachment limit", 25'000'000, true}, {"one byte past it", 25'000'001, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the file the previous case enlarged, because failedSend() performs a real send
        // that has to be accepted first. The size under test is set afterwards, so that the retry
        // alone meets it.
        std::filesystem::resize_file(file, 0);
        const std::string id = failedSend(std::string("draft-") + c.name, {file.string()});
        // Sparse: the size is measured, never read.
        std::filesystem::resize_file(file, c.bytes);
        (void)respond({NotificationResponse::Action{NotificationAction::retrySend}},
                      {NotificationTarget::SendFailure{.actionID = id, .thread = std::nullopt}});
        // A retry that goes through removes the failed row. One that is over the limit leaves it
        // in place, and respond() drops the error instead of throwing it here.
        EXPECT_EQ(payload(id).has_value(), !c.retried);
    }
}

TEST_F(OutgoingNotifierTest, RemindAgainRearmsTheFollowUpAndTheNextPassWithdrawsItsNotice) {
    firedFollowUp();
    pass();
    const std::vector<NotificationPost> posts = notifierPosts(lastApplied());
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts[0].identifier, "followup/a/t");
    EXPECT_EQ(posts[0].title, "No reply from A");
    // A follow-up's mark is the time of the pass, where a send's is a flag in its payload.
    EXPECT_EQ(followUp("t")->notifiedAt, Timestamp{kNotifierNow});

    EXPECT_EQ(respond({NotificationResponse::Action{NotificationAction::remindAgain}},
                      {NotificationTarget::FollowUp{{"a", "t"}}}),
              std::nullopt);
    const FollowUpRecord rearmed = *followUp("t");
    // Both fields have to be emptied: with `firedAt` left, the notice would go on standing and not
    // be withdrawn; with `notifiedAt` left, the next firing would be silent.
    EXPECT_EQ(rearmed.firedAt, std::nullopt);
    EXPECT_EQ(rearmed.notifiedAt, std::nullopt);
    // Computed with the same fixed clock and UTC calendar the notifier was given, so the two times
    // agree to the millisecond.
    EXPECT_EQ(rearmed.remindAt, followUpRemindAgainTime(Timestamp{kNotifierNow}, utc));
    pass();
    EXPECT_EQ(lastApplied(), std::vector<NotificationOperation>{notifierWithdrawal("followup/a/t")});
}

TEST_F(OutgoingNotifierTest, ANoticeHeldBackByASwitchIsConsumedAndStaysSilentOnceTurnedOn) {
    NotificationSettings on;
    on.notifiesScheduledSend = true;
    // Copied from `on`, so the kind's own switch is on and the master switch alone holds the
    // notice back.
    NotificationSettings off = on;
    off.isEnabled = false;
    const struct {
        const char* name;
        NotificationSettings settings;
    } cases[] = {
        {"its kind's switch, off by default", {}},
        {"the master switch", off},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "s" + std::to_string(++made);
        // Scheduled for 1 and sent at 2, thus one millisecond after its time and well within the
        // limit for being on time.
        insertSend({.id = id, .scheduledFor = Timestamp{1}, .sentAt = Timestamp{2}}, made);
        storage->saveSettings(c.settings);
        pass();
        EXPECT_TRUE(notifierPosts(lastApplied()).empty());
        // The mark is set although nothing was posted. Without it, the pass after turning the
        // switch on would bring up old news.
        EXPECT_EQ(payload(id)->notified, true);
        storage->saveSettings(on);
        pass();
        EXPECT_TRUE(notifierPosts(lastApplied()).empty());
    }
    // A scheduled mail that goes out while the switch is on is told of.
    insertSend({.id = "s-on", .scheduledFor = Timestamp{1}, .sentAt = Timestamp{2}}, 10);
    pass();
    const std::vector<NotificationPost> posts = notifierPosts(lastApplied());
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts[0].identifier, "sent/s-on");
    EXPECT_EQ(posts[0].title, "Sent to A and B");
}

TEST_F(OutgoingNotifierTest, ARefusedApplyChangesNothingAndTheNextPassOffersTheSameNotices) {
    const std::string id = failedSend("draft-1");
    firedFollowUp();
    // Stays in force for every apply until it is replaced, so the refusal does not depend on how
    // many rounds a pass makes.
    presenter->inner.setApplyFailure(std::make_exception_ptr(NotifierDesktopRefusal{}));
    {
        LogCapture log;
        pass();
        const std::vector<std::string> messages = log.messages();
        // The log line is expected to hold the type of the exception and not its text, since
        // what() may quote mail.
        EXPECT_NE(std::find(messages.begin(), messages.end(),
                            "Posting a notification failed: " +
                                thrownTypeName(std::make_exception_ptr(NotifierDesktopRefusal{}))),
                  messages.end());
        for (const std::string& message : messages) EXPECT_EQ(message.find("salary"), std::string::npos);
    }
    // Marking comes after a successful apply. If it came first, a refused notice would count as
    // told and be lost.
    EXPECT_EQ(payload(id)->notified, std::nullopt);
    EXPECT_EQ(followUp("t")->notifiedAt, std::nullopt);

    presenter->inner.setApplyFailure(nullptr);
    pass();
    const auto applied = presenter->inner.applied();
    // The presenter records the refused apply too, which makes it possible to compare the two
    // plans.
    ASSERT_EQ(applied.size(), 2U);
    // Neither the rows nor the delivered set changed in between, so the second pass plans exactly
    // the same operations.
    EXPECT_EQ(applied[1], applied[0]);
    EXPECT_EQ(notifierPosts(applied[1]).size(), 2U);
    EXPECT_EQ(payload(id)->notified, true);
    EXPECT_EQ(followUp("t")->notifiedAt, Timestamp{kNotifierNow});
}

TEST_F(OutgoingNotifierTest, RequestsDuringAPassMakeItGoRoundExactlyOnceMore) {
    presenter->holdsNext = true;
    const Task first = Task::spawn(main.executor(), [this] { return notifier.refresh(); });
    // The other requests may start only once the first pass is suspended at the gate; otherwise
    // they might not meet a running pass at all.
    ASSERT_TRUE(main.runUntil([&] { return presenter->held; }, 10s));
    std::vector<Task> during;
    for (int i = 0; i < 3; ++i) during.push_back(Task::spawn(main.executor(), [this] { return notifier.refresh(); }));
    // These tasks can finish while the gate is shut only if refresh() leaves a note for the
    // running pass instead of waiting for it.
    ASSERT_TRUE(main.runUntil([&] { return std::all_of(during.begin(), during.end(), [](const Task& t) {
                                    return t.isFinished();
                                }); }, 10s));
    EXPECT_TRUE(presenter->held);  // they returned at once, the pass still waiting
    presenter->madeGate.second.yield(1);
    ASSERT_TRUE(main.runUntil([&] { return first.isFinished(); }, 10s));
    // The held round and one more for the three requests together: 1 + 1, not 1 + 3.
    EXPECT_EQ(presenter->deliveredAsked(), 2U);
    // A fresh request afterwards adds a single round, so no request was left over from before.
    pass();
    EXPECT_EQ(presenter->deliveredAsked(), 3U);
}

TEST_F(OutgoingNotifierTest, RunPassesAfterEveryChangeUntilCancelled) {
    // Kept in `tasks` so that TearDown() cancels it if one of the ASSERTs below ends the test
    // first.
    tasks.push_back(Task::spawn(main.executor(), [this] { return notifier.run(); }));
    // Waits for the pass run() makes at the start. The database still holds nothing to tell of, so
    // the post awaited below must come from a pass that a change set off.
    ASSERT_TRUE(main.runUntil([&] { return presenter->deliveredAsked() >= 1; }, 10s));
    const std::string id = failedSend("draft-1");
    ASSERT_TRUE(main.runUntil([&] { return !notifierPosts(lastApplied()).empty(); }, 10s));
    EXPECT_EQ(notifierPosts(lastApplied()).at(0).identifier, "sendfailed/" + id);
    tasks.back().cancel();
    ASSERT_TRUE(main.runUntil([&] { return tasks.back().isFinished(); }, 10s));
}

TEST_F(OutgoingNotifierTest, AFailingObservationEndsRun) {
    // Takes away a table that both the pass and the observation need.
    write([](Connection& db) { db.execute("DROP TABLE follow_up"); });
    // Returns rather than waiting for changes that can never be watched; the pass's failed read is quiet.
    main.run(notifier.run());
    EXPECT_EQ(presenter->inner.applied().size(), 0U);
}

// Covers what respond() ignores as well as what it answers, and then checks that none of these
// responses touched the database.
TEST_F(OutgoingNotifierTest, AnswersOnlyWhatEachOfItsTargetsOffers) {
    const std::string id = failedSend("draft-1");
    firedFollowUp();
    using Response = NotificationResponse;
    using Target = NotificationTarget;
    const ThreadRef thread{"a", "t"};
    const Response open{Response::Open{}};
    const Response dismiss{Response::Dismiss{}};
    const Response retry{Response::Action{NotificationAction::retrySend}};
    const Response remind{Response::Action{NotificationAction::remindAgain}};
    const std::optional<Navigation> allMail = Navigation{Navigation::Space{.id = std::nullopt}};
    const std::optional<Navigation> toThread = Navigation{Navigation::Thread{.ref = thread, .reply = false}};
    // Opening leads to the thread, or to all mail when there is none. Dismissing does nothing, and
    // a button is ignored on a target of a kind that does not offer it. A plain thread target
    // belongs to another producer, so even opening it gives no navigation.
    const struct {
        const char* name;
        Response response;
        Target target;
        std::optional<Navigation> expected;
    } cases[] = {
        {"open a sent mail without a thread", open, {Target::Sent{std::nullopt}}, allMail},
        {"open a sent mail", open, {Target::Sent{thread}}, toThread},
        {"open a failed send", open, {Target::SendFailure{id, thread}}, toThread},
        {"open a failed send without a thread", open, {Target::SendFailure{id, std::nullopt}}, allMail},
        {"open a follow-up", open, {Target::FollowUp{thread}}, toThread},
        {"dismiss a failed send", dismiss, {Target::SendFailure{id, thread}}, std::nullopt},
        {"dismiss a follow-up", dismiss, {Target::FollowUp{thread}}, std::nullopt},
        {"retry a follow-up", retry, {Target::FollowUp{thread}}, std::nullopt},
        {"remind again of a failed send", remind, {Target::SendFailure{id, thread}}, std::nullopt},
        {"retry a sent mail", retry, {Target::Sent{thread}}, std::nullopt},
        {"open another producer's thread", open, {Target::Thread{thread}}, std::nullopt},
    };
    const std::optional<SendPayload> failedBefore = payload(id);
    const std::optional<FollowUpRecord> followUpBefore = followUp("t");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(respond(c.response, c.target), c.expected);
    }
    // Row comparisons catch a retry or a re-arming set off by the wrong target; the count below
    // also catches a second send queued beside the failed one.
    EXPECT_EQ(payload(id), failedBefore);
    EXPECT_EQ(followUp("t"), followUpBefore);
    EXPECT_EQ(read([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM pending_action"); }), 1);
}

TEST_F(OutgoingNotifierTest, MarkingLeavesARowThatNoLongerHoldsAlone) {
    insertSend({.id = "gone-kind"}, 1);
    // The payload remains a readable send payload, so the kind of the row is the one thing that
    // tells markNotified() to leave it alone.
    write([](Connection& db) { db.execute("UPDATE pending_action SET kind = 'archive'"); });
    insertFollowUp("rearmed", std::nullopt);
    // Two notices name rows that changed after the reading and two name rows that do not exist.
    // None may throw, as that would roll back the whole marking.
    const std::vector<NotifierNotice> notices{
        {NotifierNotice::ScheduledSent{.actionID = "gone-kind"}},
        {NotifierNotice::SendFailed{.actionID = "missing"}},
        {NotifierNotice::NoReply{.thread = {"a", "rearmed"}}},
        {NotifierNotice::NoReply{.thread = {"a", "missing"}}},
    };
    const auto before = read([](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {"gone-kind"}); });
    write([&](Connection& db) { OutgoingNotifier::markNotified(db, notices, Timestamp{kNotifierNow}); });
    // Compares the entire row, so a payload that was merely encoded anew with a mark would be
    // noticed.
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {"gone-kind"}); }), before);
    // Set again before the marking, the follow-up would otherwise stay silent when it fires.
    EXPECT_EQ(followUp("rearmed")->notifiedAt, std::nullopt);
}

}  // namespace
}  // namespace velmo
