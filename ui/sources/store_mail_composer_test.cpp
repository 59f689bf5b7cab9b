/*
 * Runs the adapter against a real core: a MailComposer and MailActions over the fixture's store,
 * with a clock held at one instant and a temporary directory for files. The tests wait for each
 * coroutine with storeComposerRun and read streams one list at a time with storeComposerNext, so
 * they read as plain sequential steps. Send phases are set by editing rows, and failures are
 * caused by dropping tables, missing files or unknown IDs. Results are checked through the
 * adapter, or directly in the core where the stored form matters.
 */
#include "ui/sources/store_mail_composer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/mail_actions.hpp"
#include "core/sending/in_memory_signatures.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {
namespace {

// Milliseconds since the epoch, returned by the fixture's clock. Expected times are written as
// offsets from it, so they do not depend on when the tests run.
constexpr std::int64_t kStoreComposerNow = 1'767'000'000'000;

// Blocks the test's thread until the coroutine has finished on the shared workers, and passes on
// its result.
template <class T>
T storeComposerRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}
void storeComposerRun(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

// Waits for the stream's next list; none means that the stream has finished. It blocks until one
// of the two happens, so a test makes its change before asking for the list that shows it.
template <class T>
std::optional<T> storeComposerNext(AsyncStream<T>& stream) {
    return storeComposerRun(stream.next());
}

// Takes microseconds, finer than the milliseconds of Timestamp, so that a test can reach the
// rounding done on saving.
ComposeDraft::Date storeComposerDate(std::chrono::microseconds sinceEpoch) { return ComposeDraft::Date(sinceEpoch); }

// Provides account a1 with two sender addresses: the default one has a name padded with blanks,
// the other a name that is nothing but a blank. Members are built in the order of their
// declaration, and later ones use earlier ones, so that order has to stay.
class StoreMailComposerTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            SendAsStore::replace(db, "a1",
                                 {SendAsAddress{.accountID = "a1", .email = "ann@example.com",
                                                .displayName = "  Ann Lee\t", .isPrimary = true, .isDefault = true,
                                                .isVerified = true},
                                  SendAsAddress{.accountID = "a1", .email = "sales@example.com",
                                                .displayName = " ", .isVerified = true}});
        });
    }
    void TearDown() override {
        // With an error_code, remove_all reports a file system error instead of throwing, so a
        // directory that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A thread whose one message comes from Bob to Ann.
    void storeThread(const std::string& threadID) {
        // The message ID is derived from the thread's: "t1" gives "t1-m1", the ID that the tests
        // pass in their intents.
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a1", .id = threadID, .subject = "Plans",
                                               .lastDate = Timestamp{1'000}, .messageCount = 1});
            MailRecords::insert(db, Message{.accountID = "a1", .id = threadID + "-m1", .threadID = threadID,
                                            .from = MailAddress{"Bob", "bob@example.net"},
                                            .to = {{std::nullopt, "ann@example.com"}},
                                            .date = Timestamp{1'000}});
            MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = threadID + "-m1",
                                                .text = "See you at ten."});
        });
    }
    // Places the picked file apart from the "mail-drafts" directory handed to the core. Binary
    // mode keeps the size on disk equal to text.size() on every platform, which the size checks
    // rely on.
    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        const std::filesystem::path path = root / "picked" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Goes past the adapter to check the stored record itself. Both this and `opened` dereference
    // the optional at once, so they are for drafts that must exist.
    Draft coreDraft(const std::string& draftID) { return *storeComposerRun(core->draft(draftID)); }
    ComposeDraft opened(ComposeIntent intent) { return *storeComposerRun(adapter.draft(std::move(intent))); }
    // Gives the draft a recipient, subject and text, saves and sends it: the receipt when queued.
    std::optional<ComposeSendReceipt> fillAndSend(ComposeDraft& draft) {
        // Changes the caller's draft in place, so that it can be compared later with what an undo
        // brings back. The save has to come before the send, which is given only the ID.
        draft.to = {{"Bob", "bob@example.net"}};
        draft.subject = "Plans";
        draft.body = "See you at ten.";
        storeComposerRun(adapter.save(draft));
        const ComposeSendOutcome outcome = storeComposerRun(adapter.send(draft.id));
        const auto* queued = std::get_if<ComposeSendOutcome::Queued>(&outcome.value);
        if (!queued) return std::nullopt;
        return queued->receipt;
    }

    // The random part keeps separate runs and tests from sharing files.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("velmo-store-composer-" + randomUUID());
    // Declared before `actions`, whose clock reads it through `this`. It is atomic because that
    // clock may be read on a worker thread.
    std::atomic<std::int64_t> nowMilliseconds{kStoreComposerNow};
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        store, ActionLabels::gmail(),
        ActionClock{.now = [this] { return Timestamp{nowMilliseconds.load()}; }, .sleep = {}},
        MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
        SystemLabels::gmail(), DraftFiles(root / "mail-drafts"));
    // Uses the same store and the same "mail-drafts" directory as `actions`. The attachment limit
    // of 32 bytes is small so that a 40-byte file goes over it, and the fixed zero offset makes
    // results independent of the machine's time zone.
    std::shared_ptr<MailComposer> core = std::make_shared<MailComposer>(
        store, actions, DraftFiles(root / "mail-drafts"), std::make_shared<InMemorySignatures>(),
        SendLimits{.maxAttachmentBytes = 32, .maxMessageBytes = 1'000'000}, TimeZone::fixed(std::chrono::seconds(0)));
    // Built without an executor, so its requests run on the shared workers, where storeComposerRun
    // runs its work too.
    StoreMailComposer adapter{core};
};

// The first half stores a record through the core and reads it through the adapter; the second
// half edits it, writes it through the adapter and reads it from the core. Each direction is thus
// checked against a known form on the other side.
TEST_F(StoreMailComposerTest, DraftsConvertBothWaysWithEmptyNamesAndTextsForAbsentOnes) {
    storeComposerRun(core->save(Draft{.id = "d1",
                                      .accountID = "a1",
                                      .to = {{std::nullopt, "bob@example.net"}, {"Carol", "carol@example.org"}},
                                      .sendAt = Timestamp{5'000},
                                      .fromEmail = "sales@example.com",
                                      .requestsReadReceipt = true}));

    const std::vector<ComposeDraft> listed = storeComposerRun(adapter.drafts());
    ASSERT_EQ(listed.size(), 1u);
    ComposeDraft draft = listed[0];
    EXPECT_EQ(draft, (ComposeDraft{.id = "d1",
                                   .accountID = "a1",
                                   .kind = ComposeDraft::Kind::new_,
                                   .to = {{"", "bob@example.net"}, {"Carol", "carol@example.org"}},
                                   .scheduledFor = ComposeDraft::Date(std::chrono::seconds(5)),
                                   .from = "sales@example.com",
                                   .asksForReadReceipt = true}));

    // Back again: an empty name is no name, empty texts are stored as such, and a date is rounded
    // to the nearest millisecond, halves away from zero.
    draft.to = {{"", "dan@example.com"}, {"Eve", "eve@example.com"}};
    draft.bcc = {{"", "fay@example.com"}};
    // 7'000.5 ms must become 7'001, and the -1.5 ms on the next line must become -2. The pair pins
    // the rule down: cutting off the fraction would give 7'000 and -1, and rounding halves upward
    // would give 7'001 and -1.
    draft.scheduledFor = storeComposerDate(std::chrono::microseconds(7'000'500));
    draft.remindAt = storeComposerDate(std::chrono::microseconds(-1'500));
    draft.from = std::nullopt;
    draft.asksForReadReceipt = false;
    // Known only to the interface's copy. save does not carry attachments over, so the stored list
    // must still be empty afterwards.
    draft.attachments = {ComposeAttachment{.id = "/elsewhere", .filename = "x", .size = 1}};
    storeComposerRun(adapter.save(draft));

    const Draft stored = coreDraft("d1");
    EXPECT_EQ(stored.to, (std::vector<MailAddress>{{std::nullopt, "dan@example.com"}, {"Eve", "eve@example.com"}}));
    EXPECT_TRUE(stored.cc.empty());
    EXPECT_EQ(stored.bcc, (std::vector<MailAddress>{{std::nullopt, "fay@example.com"}}));
    // The record had no subject or body at first. Loading turned them into empty strings, and
    // saving stored those.
    EXPECT_EQ(stored.subject, std::optional<std::string>(""));
    EXPECT_EQ(stored.bodyText, std::optional<std::string>(""));
    EXPECT_EQ(stored.sendAt, Timestamp{7'001});
    EXPECT_EQ(stored.followUpAt, Timestamp{-2});
    EXPECT_EQ(stored.fromEmail, std::nullopt);
    EXPECT_FALSE(stored.requestsReadReceipt);
    EXPECT_TRUE(stored.attachments.empty());  // files change only by attaching and removing
    EXPECT_EQ(stored.updatedAt, Timestamp{kStoreComposerNow});
}

// An update under an unknown ID must not create a draft. The answer of save is left unchecked; the
// empty list is what counts.
TEST_F(StoreMailComposerTest, SavingADraftThatIsNotStoredChangesNothing) {
    ComposeDraft ghost{.id = "ghost", .accountID = "a1", .subject = "Boo"};
    storeComposerRun(adapter.save(ghost));
    EXPECT_TRUE(storeComposerRun(adapter.drafts()).empty());
}

TEST_F(StoreMailComposerTest, IntentsOpenDraftsWithTheirThreadAndQuotedSender) {
    storeThread("t1");
    const ThreadID thread{.accountID = "a1", .threadID = "t1"};

    const ComposeDraft fresh = opened(ComposeIntent::new_("a1"));
    EXPECT_EQ(fresh.kind, ComposeDraft::Kind::new_);
    EXPECT_EQ(fresh.thread, std::nullopt);
    EXPECT_EQ(fresh.quotedSender, std::nullopt);

    const ComposeDraft reply = opened(ComposeIntent::reply(thread, "t1-m1"));
    EXPECT_EQ(reply.kind, ComposeDraft::Kind::reply);
    EXPECT_EQ(reply.thread, thread);
    EXPECT_EQ(reply.to, (std::vector<Participant>{{"Bob", "bob@example.net"}}));
    // The name comes from the message made by storeThread. The forward of the same message below
    // has no quoted sender, which shows that the lookup depends on the kind of draft and not on
    // the thread.
    EXPECT_EQ(reply.quotedSender, "Bob");

    const ComposeDraft forward = opened(ComposeIntent::forward(thread, "t1-m1"));
    EXPECT_EQ(forward.kind, ComposeDraft::Kind::forward);
    EXPECT_EQ(forward.thread, thread);
    EXPECT_EQ(forward.quotedSender, std::nullopt);

    // An account that is not there makes no draft.
    EXPECT_EQ(storeComposerRun(adapter.draft(ComposeIntent::new_("nobody"))), std::nullopt);
    // The thread holds just the message that Bob sent to Ann, so there is no mail of her own to
    // send again.
    EXPECT_EQ(storeComposerRun(adapter.draft(ComposeIntent::sendAgain(thread))), std::nullopt);

    // A reply whose parent cannot be read has no quoted sender.
    storeComposerRun(core->save(Draft{.id = "orphan", .accountID = "a1", .threadID = "gone",
                                      .inReplyTo = "gone-m1", .kind = DraftKind::reply}));
    // Makes sure that the checks in the loop were run: without the flag, a list lacking "orphan"
    // would pass. The loop searches by ID because the drafts opened earlier can be in the list
    // too.
    bool sawOrphan = false;
    for (const ComposeDraft& one : storeComposerRun(adapter.drafts())) {
        if (one.id != "orphan") continue;
        sawOrphan = true;
        EXPECT_EQ(one.thread, (ThreadID{.accountID = "a1", .threadID = "gone"}));
        EXPECT_EQ(one.quotedSender, std::nullopt);
    }
    EXPECT_TRUE(sawOrphan);
}

TEST_F(StoreMailComposerTest, AttachingSkipsAFileThatCannotBeReadAndRemovingTakesOneOff) {
    const ComposeDraft draft = opened(ComposeIntent::new_("a1"));
    const std::filesystem::path first = writeFile("one.txt", "1");
    const std::filesystem::path third = writeFile("three.txt", "333");

    // The missing file stands between two readable ones, so the third proves that the loop goes on
    // after a failure.
    const std::optional<ComposeDraft> attached =
        storeComposerRun(adapter.attach({first, root / "picked" / "missing.txt", third}, draft.id));
    ASSERT_TRUE(attached);
    ASSERT_EQ(attached->attachments.size(), 2u);
    EXPECT_EQ(attached->attachments[0].filename, "one.txt");
    EXPECT_EQ(attached->attachments[0].size, 1);
    EXPECT_EQ(attached->attachments[1].filename, "three.txt");
    EXPECT_EQ(attached->attachments[1].size, 3);
    // Checks the stored record as well, so the count does not rest on the adapter's answer alone.
    EXPECT_EQ(coreDraft(draft.id).attachments.size(), 2u);

    const std::optional<ComposeDraft> removed =
        storeComposerRun(adapter.removeAttachment(attached->attachments[0].id, draft.id));
    ASSERT_TRUE(removed);
    // The remaining attachment must be equal in full, so its ID does not change when another one
    // is removed.
    EXPECT_EQ(removed->attachments, std::vector<ComposeAttachment>{attached->attachments[1]});
    // The ID is the path of the draft's own copy of the file, so after the removal nothing may be
    // left there.
    EXPECT_FALSE(std::filesystem::exists(attached->attachments[0].id));

    // Nothing to attach still answers the stored draft; a draft that is gone answers none.
    EXPECT_EQ(storeComposerRun(adapter.attach({}, draft.id)), removed);
    // The file exists and can be read; only the draft is missing. The failed attach is logged and
    // skipped, and the none comes from reading the draft back.
    EXPECT_EQ(storeComposerRun(adapter.attach({third}, "gone")), std::nullopt);
    EXPECT_EQ(storeComposerRun(adapter.removeAttachment(attached->attachments[1].id, "gone")), std::nullopt);
}

TEST_F(StoreMailComposerTest, FrictionChecksTheEditedTextsButTheStoredFiles) {
    const ComposeDraft draft = opened(ComposeIntent::new_("a1"));
    // The file has 40 bytes against a limit of 32. Attaching it still works; the limit shows in
    // the draft's frictions.
    static_cast<void>(
        storeComposerRun(adapter.attach({writeFile("big.bin", std::string(40, 'x'))}, draft.id)));

    // As stored: no recipients, no subject, and a file over the limit.
    ComposeDraft edited = draft;
    edited.to = {{"", "bob@example.net"}};
    edited.subject = "Plans";
    // The text speaks of attachments while `edited` lists none. The expected result still holds
    // the size friction alone, because the files are taken from the stored draft.
    edited.body = "The notes are attached.";
    edited.attachments = {};  // the composer's copy may lag; the stored files count
    const std::vector<SendFriction> expected{SendFriction{SendFriction::AttachmentsTooLarge{.total = 40, .limit = 32}}};
    EXPECT_EQ(storeComposerRun(adapter.friction(edited)), expected);

    // The same edits under an ID that is not stored: there is no base to lay them over, so the
    // list is empty.
    ComposeDraft gone = edited;
    gone.id = "gone";
    EXPECT_TRUE(storeComposerRun(adapter.friction(gone)).empty());
}

TEST_F(StoreMailComposerTest, SendsAnswerQueuedBlockedOrFailedAndComeBackOnUndo) {
    ComposeDraft draft = opened(ComposeIntent::new_("a1"));
    // A newly opened draft has no recipient, so the core's error carries a friction and the
    // outcome is blocked. The unknown ID after it has no friction to show and ends as the plain
    // failure.
    EXPECT_EQ(storeComposerRun(adapter.send(draft.id)),
              ComposeSendOutcome::blocked(SendFriction{SendFriction::NoRecipients{}}));
    EXPECT_EQ(storeComposerRun(adapter.send("gone")), ComposeSendOutcome::failed());
    const ComposeDraft::Date inAnHour(std::chrono::hours(1));
    EXPECT_EQ(storeComposerRun(adapter.schedule("gone", inAnHour)), ComposeSendOutcome::failed());

    const std::optional<ComposeSendReceipt> receipt = fillAndSend(draft);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->draftID, draft.id);
    EXPECT_EQ(receipt->thread, std::nullopt);
    // A plain send is held back for 10'000 ms after the clock's instant, which leaves time for an
    // undo. No time was chosen, so scheduledFor stays empty.
    EXPECT_EQ(receipt->sendsAt, Timestamp{kStoreComposerNow + 10'000}.date());
    EXPECT_EQ(receipt->scheduledFor, std::nullopt);

    // A new stream starts with the current list, so the mail queued before it was opened is
    // already in the first one.
    AsyncStream<std::vector<ComposeSendStatus>> outgoing = adapter.outgoing();
    const std::optional<std::vector<ComposeSendStatus>> listed = storeComposerNext(outgoing);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front(),
              (ComposeSendStatus{.id = receipt->id,
                                 .draftID = draft.id,
                                 .accountID = "a1",
                                 .subject = "Plans",
                                 .phase = ComposeSendStatus::Phase::scheduled(receipt->sendsAt),
                                 .recipients = {{"Bob", "bob@example.net"}}}));

    const std::optional<ComposeDraft> back = storeComposerRun(adapter.undoSend(receipt->id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->to, draft.to);
    EXPECT_EQ(back->subject, "Plans");
    // The send was already taken back, so a second undo finds nothing to return.
    EXPECT_EQ(storeComposerRun(adapter.undoSend(receipt->id)), std::nullopt);

    // Scheduled: the receipt carries the chosen time.
    const ComposeDraft::Date later = ComposeDraft::Date(std::chrono::milliseconds(kStoreComposerNow + 3'600'000));
    // Reuses the draft that the undo brought back, which shows that it can be sent again. The
    // chosen time is one hour after the clock's instant.
    const ComposeSendOutcome scheduled = storeComposerRun(adapter.schedule(back->id, later));
    const auto* scheduledReceipt = std::get_if<ComposeSendOutcome::Queued>(&scheduled.value);
    ASSERT_NE(scheduledReceipt, nullptr);
    EXPECT_EQ(scheduledReceipt->receipt.scheduledFor, later);
    // A chosen time is used as it is, without the 10'000 ms that a plain send waits.
    EXPECT_EQ(scheduledReceipt->receipt.sendsAt, later);
}

TEST_F(StoreMailComposerTest, OutgoingShowsEachPhaseOfASendAndDismissesAFailedOne) {
    ComposeDraft draft = opened(ComposeIntent::new_("a1"));
    const std::optional<ComposeSendReceipt> receipt = fillAndSend(draft);
    ASSERT_TRUE(receipt);
    const std::string sendID = receipt->id;

    // One state of the queue's row and the phase that it must be shown as.
    struct StoreComposerPhaseCase {
        const char* state;
        int attempts;
        ComposeSendStatus::Phase expected;
    };
    // With two attempts made, "queued" means retrying, whereas the mail queued a moment ago in the
    // test before is shown as scheduled. "failed" has to stay last, because the dismissal after
    // the loop needs a failed send.
    const std::vector<StoreComposerPhaseCase> cases = {
        {"queued", 2, ComposeSendStatus::Phase::retrying()},
        {"running", 2, ComposeSendStatus::Phase::sending()},
        {"done", 2, ComposeSendStatus::Phase::sent()},
        {"failed", 2, ComposeSendStatus::Phase::failed(ComposeSendStatus::Reason::unreachable)},
    };
    AsyncStream<std::vector<ComposeSendStatus>> outgoing = adapter.outgoing();
    // Takes the current list off the stream first, so that each later read waits for the list
    // caused by the write before it.
    ASSERT_TRUE(storeComposerNext(outgoing));
    for (const StoreComposerPhaseCase& phaseCase : cases) {
        SCOPED_TRACE(phaseCase.state);
        // Edits the row by hand, which reaches every phase without sending anything.
        write([&](Connection& db) {
            db.execute("UPDATE pending_action SET state = :state, attempts = :attempts WHERE id = :id",
                       {{":state", std::string(phaseCase.state)},
                        {":attempts", std::int64_t{phaseCase.attempts}},
                        {":id", sendID}});
        });
        const std::optional<std::vector<ComposeSendStatus>> listed = storeComposerNext(outgoing);
        ASSERT_TRUE(listed);
        ASSERT_EQ(listed->size(), 1u);
        EXPECT_EQ(listed->front().phase, phaseCase.expected);
        EXPECT_EQ(listed->front().recipients, (std::vector<Participant>{{"Bob", "bob@example.net"}}));
    }

    // The loop left the send failed. Dismissing it removes the row from the observed list, which
    // comes out empty rather than ending the stream.
    storeComposerRun(adapter.dismissFailure(sendID));
    EXPECT_EQ(storeComposerNext(outgoing),
              std::optional<std::vector<ComposeSendStatus>>(std::vector<ComposeSendStatus>{}));
}

TEST_F(StoreMailComposerTest, ReadReceiptsQueueWithoutAScheduleAndUndoWithdrawsThem) {
    storeThread("t1");
    const ThreadID thread{.accountID = "a1", .threadID = "t1"};
    EXPECT_EQ(storeComposerRun(adapter.sendReadReceipt("t1-m1", thread)), std::nullopt);  // none asked for

    // Disposition-Notification-To is the standard header by which a sender asks for a read
    // receipt. The message made by storeThread lacks it, which is why the first request gave none.
    write([](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "t1-m2", .threadID = "t1",
                                        .from = MailAddress{"Bob", "bob@example.net"},
                                        .to = {{std::nullopt, "ann@example.com"}}, .date = Timestamp{2'000},
                                        .headers = {{"Disposition-Notification-To", "bob@example.net"}}});
    });
    const std::optional<ComposeSendReceipt> receipt = storeComposerRun(adapter.sendReadReceipt("t1-m2", thread));
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->scheduledFor, std::nullopt);
    EXPECT_EQ(receipt->sendsAt, Timestamp{kStoreComposerNow + 10'000}.date());

    AsyncStream<std::vector<ComposeSendStatus>> outgoing = adapter.outgoing();
    const std::optional<std::vector<ComposeSendStatus>> listed = storeComposerNext(outgoing);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_TRUE(listed->front().isReadReceipt);

    // None is the expected answer of a successful undo here, since a receipt has no draft. The
    // empty list read next is the real proof that it was withdrawn.
    EXPECT_EQ(storeComposerRun(adapter.undoSend(receipt->id)), std::nullopt);
    EXPECT_EQ(storeComposerNext(outgoing),
              std::optional<std::vector<ComposeSendStatus>>(std::vector<ComposeSendStatus>{}));
}

// SetUp stored the names with blanks around them or as a blank alone. The outer blanks are gone
// here, and the blank name comes out empty, not as a space.
TEST_F(StoreMailComposerTest, SendersCarryTrimmedNamesOrEmptyOnes) {
    AsyncStream<std::vector<ComposeSender>> senders = adapter.senders();
    const std::optional<std::vector<ComposeSender>> listed = storeComposerNext(senders);
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<ComposeSender>{
                           {.accountID = "a1", .email = "ann@example.com", .name = "Ann Lee", .isDefault = true},
                           {.accountID = "a1", .email = "sales@example.com", .name = "", .isDefault = false}}));
}

// Each stream of the adapter, over the table its core observation reads.
struct StoreComposerStreamCase {
    const char* name;
    const char* table;
    // Opens the stream and gives the size of its first list, or none when it finishes without one.
    // Returning a count lets streams of different element types share one table of cases.
    std::function<std::optional<std::size_t>(StoreMailComposer&)> firstCount;
};

// Takes the stream by value, so it is dropped on return and its producer is cancelled. An empty
// first list gives 0, which is different from none.
template <class T>
std::optional<std::size_t> storeComposerFirstCount(AsyncStream<std::vector<T>> stream) {
    const std::optional<std::vector<T>> first = storeComposerNext(stream);
    if (!first) return std::nullopt;
    return first->size();
}

TEST_F(StoreMailComposerTest, StreamsFinishWithoutAValueWhenTheCoreFails) {
    const std::vector<StoreComposerStreamCase> cases = {
        {"follow-ups", "follow_up",
         [](StoreMailComposer& adapter) { return storeComposerFirstCount(adapter.followUps()); }},
        {"outgoing", "pending_action",
         [](StoreMailComposer& adapter) { return storeComposerFirstCount(adapter.outgoing()); }},
        {"senders", "send_as",
         [](StoreMailComposer& adapter) { return storeComposerFirstCount(adapter.senders()); }},
    };
    // Goes through all the streams before any table is dropped. The none expected in the second
    // loop can then be put down to the missing table, not to a stream that never delivered.
    for (const StoreComposerStreamCase& streamCase : cases) {
        SCOPED_TRACE(streamCase.name);
        // Intact, each delivers its current list first.
        EXPECT_TRUE(streamCase.firstCount(adapter).has_value());
    }
    for (const StoreComposerStreamCase& streamCase : cases) {
        SCOPED_TRACE(streamCase.name);
        const std::string table = streamCase.table;
        write([&table](Connection& db) { db.execute("DROP TABLE " + table); });
        EXPECT_EQ(streamCase.firstCount(adapter), std::nullopt);
    }
}

// A draft that cannot be read or made shows as none, and a send as not taken back: the log says why.
TEST_F(StoreMailComposerTest, EachDraftItCannotLoadIsLogged) {
    // The mail has to be queued while the tables still exist, because the undo below needs the ID
    // of a real send.
    ComposeDraft draft = opened(ComposeIntent::new_("a1"));
    const std::optional<ComposeSendReceipt> receipt = fillAndSend(draft);
    ASSERT_TRUE(receipt);
    write([](Connection& db) {
        db.execute("DROP TABLE draft");
        db.execute("DROP TABLE pending_action");
    });
    // Starts after the setup, so that only messages from the failing requests are searched.
    LogCapture log;
    EXPECT_TRUE(storeComposerRun(adapter.drafts()).empty());
    EXPECT_EQ(storeComposerRun(adapter.draft(ComposeIntent::new_("a1"))), std::nullopt);
    EXPECT_EQ(storeComposerRun(adapter.undoSend(receipt->id)), std::nullopt);
    EXPECT_EQ(storeComposerFirstCount(adapter.outgoing()), std::nullopt);
    const std::vector<std::string> messages = log.messages();
    // The single undoSend accounts for two of these: its try at a read receipt fails and is
    // logged, then its try at the mail fails as well. The last message comes from the relay behind
    // outgoing().
    for (const char* expected : {"Could not list the drafts", "Could not make a draft",
                                 "Could not take back a read receipt", "Could not take back a send",
                                 "Could not follow the outgoing mail"}) {
        // Searches for a part of the message, since a logged line may hold more than this text.
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
            return message.find(expected) != std::string::npos;
        })) << expected << " in " << ::testing::PrintToString(messages);
    }
}

TEST_F(StoreMailComposerTest, FollowUpsAreSetOnTheUsersOwnMailOnly) {
    storeThread("t1");
    const ThreadID thread{.accountID = "a1", .threadID = "t1"};
    // Bob wrote last: nothing to wait for.
    EXPECT_FALSE(storeComposerRun(adapter.setFollowUp(ComposeDraft::Date(std::chrono::hours(1)), thread)));

    // Dated 2'000 against the 1'000 of Bob's message and labelled SENT, this makes Ann's own mail
    // the last in the thread, so a follow-up can now be set.
    write([](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "t1-m2", .threadID = "t1",
                                        .from = MailAddress{"Ann", "ann@example.com"},
                                        .to = {{"Bob", "bob@example.net"}}, .date = Timestamp{2'000},
                                        .labelIDs = {"SENT"}});
    });
    // One day after the clock's instant. It is a whole number of milliseconds, so it comes back
    // exactly equal.
    const ComposeDraft::Date remindAt = ComposeDraft::Date(std::chrono::milliseconds(kStoreComposerNow + 86'400'000));
    EXPECT_TRUE(storeComposerRun(adapter.setFollowUp(remindAt, thread)));

    AsyncStream<std::vector<ThreadFollowUp>> followUps = adapter.followUps();
    const std::optional<std::vector<ThreadFollowUp>> listed = storeComposerNext(followUps);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().thread, thread);
    EXPECT_EQ(listed->front().remindAt, remindAt);
    EXPECT_EQ(listed->front().sentAt, Timestamp{2'000}.date());
    EXPECT_FALSE(listed->front().hasFired);

    // Marks the reminder as fired without moving the clock. The particular time does not matter,
    // because the adapter passes on only whether one is set.
    write([](Connection& db) { db.execute("UPDATE follow_up SET fired_at = 3000"); });
    const std::optional<std::vector<ThreadFollowUp>> fired = storeComposerNext(followUps);
    ASSERT_TRUE(fired);
    ASSERT_EQ(fired->size(), 1u);
    EXPECT_TRUE(fired->front().hasFired);

    // Setting no time removes the follow-up and still answers true; the open stream then delivers
    // an empty list.
    EXPECT_TRUE(storeComposerRun(adapter.setFollowUp(std::nullopt, thread)));
    EXPECT_EQ(storeComposerNext(followUps), std::optional<std::vector<ThreadFollowUp>>(std::vector<ThreadFollowUp>{}));
}

TEST_F(StoreMailComposerTest, RecipientSuggestionsComeAsParticipants) {
    storeThread("t1");
    // Bob is found because he sent the stored message; his name and address come back as a
    // participant.
    EXPECT_EQ(storeComposerRun(adapter.recipients("bo", {}, 5)),
              (std::vector<Participant>{{"Bob", "bob@example.net"}}));
    // The exclusion is written in another case than the stored address and must still match it.
    EXPECT_TRUE(storeComposerRun(adapter.recipients("bo", {"BOB@example.net"}, 5)).empty());
    EXPECT_TRUE(storeComposerRun(adapter.recipients("  ", {}, 5)).empty());
    // Stopped by the adapter itself before the limit is turned into an unsigned count; the blank
    // text above is left to the core.
    EXPECT_TRUE(storeComposerRun(adapter.recipients("bo", {}, -1)).empty());
    EXPECT_EQ(adapter.limits(), (SendLimits{.maxAttachmentBytes = 32, .maxMessageBytes = 1'000'000}));
}

}  // namespace
}  // namespace velmo
