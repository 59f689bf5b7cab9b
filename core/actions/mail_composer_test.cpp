/*
 * Drives MailComposer from opening a draft to sending it, against the fixture's mail database and
 * a temporary folder tree. A test stores rows and files, runs one of the composer's coroutines to
 * its end with composerRun, then compares the result with the stored draft or with the folders on
 * disk. The composer is given no clock of its own: it takes the time from the MailActions it
 * shares with the fixture, so moving nowMilliseconds moves its stamps and the age of its recipient
 * index. Composer and actions must also be given the same drafts root, since a sent draft's folder
 * passes from one to the other. Account a1 has to exist before a draft is opened, which SetUp sees
 * to.
 */
#include "core/actions/mail_composer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/actions/mail_actions.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/sending/send_checks.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/signature_providing.hpp"
#include "core/store/attachment.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {
namespace {

// The time at which each test starts, in milliseconds. A fixed start lets stamps be compared
// exactly, as in kComposerNow plus 5'000 after a step of five seconds.
constexpr Timestamp kComposerNow{1'767'000'000'000};

// Blocks the test's thread until the coroutine has finished on the shared workers, then hands back
// its result. An exception thrown in the coroutine comes out here, which the tests for SendError
// rely on. As the work runs on other threads, whatever it shares with a test has to allow for
// that.
template <class T>
T composerRun(asio::awaitable<T> work) {
    // An asio awaitable can be moved but not copied.
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}
// Overload resolution prefers this plain function to the template for work without a result, such
// as save or discard.
void composerRun(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

// Signatures by account and by address, where an address may have an absent entry of its own.
class ComposerTestSignatures final : public SignatureProviding {
public:
    using SignatureProviding::signature;
    // Looks for an entry of the address first and falls back to the account's signature only when
    // the address has no entry at all.
    asio::awaitable<std::optional<std::string>> signature(std::string accountID,
                                                          std::optional<std::string> address) override {
        // Nothing is awaited while the lock is held, and it is released before the waiting caller
        // resumes. The tests change the maps without it, but only between blocking calls.
        std::lock_guard guard(mutex_);
        if (address) {
            const auto found = byAddress.find(*address);
            // Returned even when the entry holds nothing. That is how an address says it has no
            // signature, as opposed to having no entry and taking the account's.
            if (found != byAddress.end()) co_return found->second;
        }
        const auto account = byAccount.find(accountID);
        // The explicit optional gives both branches a common type; a bare string and nullopt have
        // none.
        co_return account == byAccount.end() ? std::nullopt : std::optional<std::string>(account->second);
    }
    // Read without the lock, so a test must set the flag before it starts the call that asks for
    // it.
    asio::awaitable<bool> requestsReadReceiptByDefault() override { co_return readReceipt; }

    std::map<std::string, std::string> byAccount;
    std::map<std::string, std::optional<std::string>> byAddress;
    bool readReceipt = false;

private:
    std::mutex mutex_;
};

// Creates the parent folders first, because an output stream does not. Binary mode keeps the
// file's size equal to the text's length, which the tests compare: "plan" must measure 4. The
// temporary stream closes at the end of its statement, so the bytes are written before the
// composer looks.
void composerWriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The names directly inside the folder, in sorted order. A folder that is missing or unreadable
// gives an empty list, not a failure.
std::vector<std::string> composerFolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms of the constructor and of increment report a failure instead of
    // throwing it, and the loop then stops.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    // Directory iteration has no defined order, so the names are sorted to be comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test its own store, folder tree and clock, with one account and two verified sending
// addresses. The members build on each other and are initialised in the order they are declared:
// the actions need the drafts root and the clock, and the composer needs the actions and the
// signatures.
class MailComposerTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            SendAsStore::replace(db, "a1",
                                 {SendAsAddress{.accountID = "a1", .email = "ann@example.com", .isPrimary = true,
                                                .isDefault = true, .isVerified = true},
                                  SendAsAddress{.accountID = "a1", .email = "Sales@Example.com", .isVerified = true}});
        });
        signatures->byAccount["a1"] = "Best wishes";
    }
    void TearDown() override {
        // With an error_code, a folder that cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // A thread whose one message comes from Bob to Ann's Sales address, with Carol in copy.
    void storeThread(const std::string& threadID, bool withMessage = true) {
        // The message id is derived from the thread id: thread "t1" gets message "t1-m1". Tests
        // use that id for answers and for attachments.
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a1", .id = threadID, .subject = "Plans",
                                               .lastDate = Timestamp{1'000}, .messageCount = 1});
            // Leaves a thread row without any message, even though its messageCount stays 1.
            if (!withMessage) return;
            MailRecords::insert(db, Message{.accountID = "a1", .id = threadID + "-m1", .threadID = threadID,
                                            .from = MailAddress{"Bob", "bob@example.net"},
                                            .to = {{"Sales", "sales@example.com"}},
                                            .cc = {{"Carol", "carol@example.org"}},
                                            .date = Timestamp{1'000}});
            MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = threadID + "-m1",
                                                .text = "See you at ten."});
        });
    }
    // Without a localPath the attachment counts as not downloaded, and with a contentID it stands
    // for an inline image. The recorded size is 4 whatever the file holds, while the composer's
    // results carry the size measured on disk.
    void storeAttachment(const std::string& messageID, const std::string& attachmentID, const std::string& filename,
                         std::optional<std::string> localPath, std::optional<std::string> contentID = std::nullopt) {
        write([&](Connection& db) {
            MailRecords::insert(db, Attachment{.accountID = "a1", .messageID = messageID,
                                               .attachmentID = attachmentID, .filename = filename,
                                               .mimeType = "application/pdf", .size = 4,
                                               .contentID = contentID, .localPath = localPath});
        });
    }
    Draft open(DraftIntent intent, const std::string& accountID = "a1") {
        return composerRun(composer.draft(std::move(intent), accountID));
    }
    std::optional<Draft> stored(const std::string& draftID) { return composerRun(composer.draft(draftID)); }

    // The random part keeps tests that run at the same time out of each other's folders.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("velmo-composer-" + randomUUID());
    std::filesystem::path draftsRoot = root / "mail-drafts";
    // Atomic because the clock is read on worker threads while the test's thread moves it.
    std::atomic<std::int64_t> nowMilliseconds{kComposerNow.milliseconds};
    std::shared_ptr<ComposerTestSignatures> signatures = std::make_shared<ComposerTestSignatures>();
    // The clock function captures the fixture itself, so these actions must not ask for the time
    // once the fixture is gone.
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        store, ActionLabels::gmail(),
        ActionClock{.now = [this] { return Timestamp{nowMilliseconds.load()}; }, .sleep = {}},
        MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
        SystemLabels::gmail(),
        DraftFiles(draftsRoot));
    // A fixed offset of zero keeps the date in a forwarded quote independent of the zone of the
    // machine running the test.
    MailComposer composer{store, actions, DraftFiles(draftsRoot), signatures, SendLimits::gmail,
                          TimeZone::fixed(std::chrono::seconds(0))};
};

TEST_F(MailComposerTest, ReplyAndReplyAllShareOneDraftAndForwardGetsItsOwn) {
    storeThread("t1");
    // No message is named, so the thread's own message is the one answered, as inReplyTo shows.
    const Draft reply = open({DraftIntent::Reply{"t1", std::nullopt}});
    EXPECT_EQ(reply.kind, DraftKind::reply);
    EXPECT_EQ(reply.threadID, "t1");
    EXPECT_EQ(reply.inReplyTo, "t1-m1");
    EXPECT_EQ(reply.subject, "Re: Plans");
    EXPECT_EQ(reply.to, (std::vector<MailAddress>{{"Bob", "bob@example.net"}}));
    EXPECT_TRUE(reply.cc.empty());
    // Bob wrote to the Sales address, so the answer comes from there, spelled as stored.
    EXPECT_EQ(reply.fromEmail, "Sales@Example.com");
    EXPECT_EQ(reply.bodyText, "\n\n-- \nBest wishes");
    EXPECT_EQ(reply.updatedAt, kComposerNow);

    // The clock moves on so that a draft built or stamped anew would differ. Full equality then
    // shows that the reply-all got the stored reply back untouched, still of kind reply and
    // without Carol in copy.
    nowMilliseconds += 1'000;
    EXPECT_EQ(open({DraftIntent::ReplyAll{"t1", "t1-m1"}}), reply);

    const Draft forward = open({DraftIntent::Forward{"t1", std::nullopt}});
    EXPECT_NE(forward.id, reply.id);
    EXPECT_EQ(forward.kind, DraftKind::forward);
    EXPECT_EQ(forward.subject, "Fwd: Plans");
    EXPECT_TRUE(forward.to.empty());
    // The quote comes before the signature. The message is dated 1'000 ms after the epoch, which
    // prints as 0:00 because the line stops at minutes.
    EXPECT_EQ(forward.bodyText,
              "\n\n---------- Forwarded message ---------\nFrom: Bob <bob@example.net>\n"
              "Date: Thu, 1 Jan 1970 at 0:00\nSubject: Plans\nTo: Sales <sales@example.com>\n"
              "Cc: Carol <carol@example.org>\n\nSee you at ten.\n\n\n-- \nBest wishes");
    EXPECT_EQ(open({DraftIntent::Forward{"t1", std::nullopt}}).id, forward.id);

    const Draft first = open({DraftIntent::New{}});
    const Draft second = open({DraftIntent::New{}});
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.fromEmail, "ann@example.com");
    // One shared reply, one forward and two new mails; opening a reply or forward again added no
    // row.
    EXPECT_EQ(composerRun(composer.drafts()).size(), 4u);
}

TEST_F(MailComposerTest, ReplyAllCopiesTheOtherRecipientsButNotTheUser) {
    storeThread("t1");
    // Bob's message went to the user's Sales address, which must turn up in neither list.
    const Draft replyAll = open({DraftIntent::ReplyAll{"t1", std::nullopt}});
    EXPECT_EQ(replyAll.to, (std::vector<MailAddress>{{"Bob", "bob@example.net"}}));
    EXPECT_EQ(replyAll.cc, (std::vector<MailAddress>{{"Carol", "carol@example.org"}}));
}

TEST_F(MailComposerTest, AnswerInAThreadWithoutStoredMessagesTakesTheThreadSubject) {
    storeThread("t2", false);
    // Neither the named message nor any other is stored, so there are no recipients to take over
    // and the sender falls back to the account's default address.
    const Draft reply = open({DraftIntent::Reply{"t2", "gone"}});
    EXPECT_EQ(reply.subject, "Re: Plans");
    EXPECT_TRUE(reply.to.empty());
    EXPECT_FALSE(reply.inReplyTo.has_value());
    EXPECT_EQ(reply.fromEmail, "ann@example.com");
    // Here the thread row is missing too, which leaves the bare prefix without a trailing space.
    EXPECT_EQ(open({DraftIntent::Forward{"missing", std::nullopt}}).subject, "Fwd:");
}

TEST_F(MailComposerTest, OpeningADraftForAnAccountThatIsGoneWritesNothing) {
    try {
        open({DraftIntent::New{}}, "nobody");
        FAIL() << "opened a draft for a missing account";
    } catch (const SendError& error) {
        EXPECT_EQ(error.which(), SendError::Case::accountMissing);
    }
    // The list covers every account, so a row written for the unknown one would show up here.
    EXPECT_TRUE(composerRun(composer.drafts()).empty());
}

TEST_F(MailComposerTest, BodyStartsWithTheSignatureOfTheSendingAddress) {
    struct Case {
        const char* name;
        std::optional<std::string> accountSignature;
        std::optional<std::optional<std::string>> salesSignature;  // absent: no entry of its own
        std::string accountID;
        std::string newBody;
    };
    // Surrounding white space is trimmed from a signature. One that is blank after trimming counts
    // as none, and the "-- " separator is dropped along with it.
    const std::vector<Case> cases{
        {"account signature", "  Best wishes\n", std::nullopt, "a1", "\n\n-- \nBest wishes"},
        {"blank signature", "  \n", std::nullopt, "a1", ""},
        {"no signature", std::nullopt, std::nullopt, "a1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what SetUp or the previous case left, so that a case without a signature really
        // has none.
        signatures->byAccount.erase("a1");
        if (c.accountSignature) signatures->byAccount["a1"] = *c.accountSignature;
        EXPECT_EQ(open({DraftIntent::New{}}, c.accountID).bodyText, c.newBody);
    }

    // Bob wrote to Sales, whose own signature is absent: the account's does not stand in.
    signatures->byAccount["a1"] = "Best wishes";
    // Creates an entry that is present but holds nothing, unlike leaving the address out of the
    // map.
    signatures->byAddress["sales@example.com"] = std::nullopt;
    storeThread("t1");
    const Draft reply = open({DraftIntent::Reply{"t1", std::nullopt}});
    EXPECT_EQ(reply.fromEmail, "Sales@Example.com");
    EXPECT_EQ(reply.bodyText, "");
    signatures->byAddress["sales@example.com"] = "Sales team";
    // A forward is used because a second reply would find the draft just opened, with its old
    // empty body, and never ask for the new signature.
    const Draft forward = open({DraftIntent::Forward{"t1", std::nullopt}});
    ASSERT_TRUE(forward.bodyText.has_value());
    EXPECT_TRUE(forward.bodyText->ends_with("\n\n\n-- \nSales team"));
}

TEST_F(MailComposerTest, NewDraftTakesTheReadReceiptDefault) {
    signatures->readReceipt = true;
    EXPECT_TRUE(open({DraftIntent::New{}}).requestsReadReceipt);
}

TEST_F(MailComposerTest, ForwardCopiesAttachmentsOnDiskOrFetchedOnceAndNeverInlineImages) {
    const std::filesystem::path downloads = root / "attachments";
    composerWriteFile(downloads / "plan.pdf", "plan");
    composerWriteFile(downloads / "fetched.bin", "cost");
    composerWriteFile(downloads / "logo.png", "logo");
    // Two threads with the same files, because a forward that already exists is found again and
    // copies nothing more. One is opened without a fetcher and the other with it.
    for (const std::string thread : {"t1", "t2"}) {
        storeThread(thread);
        storeAttachment(thread + "-m1", "att1", "plan.pdf", (downloads / "plan.pdf").string());
        // Not on disk, so it needs the fetcher. The slash in its name must become a hyphen in the
        // draft folder, or the name would point into a subfolder.
        storeAttachment(thread + "-m1", "att2", "costs/2025.pdf", std::nullopt);
        // This file is on disk, so its absence from the forwards below can only come from its
        // content id.
        storeAttachment(thread + "-m1", "att3", "logo.png", (downloads / "logo.png").string(), "logo@1");
    }

    const Draft withoutFetcher = open({DraftIntent::Forward{"t1", std::nullopt}});
    ASSERT_EQ(withoutFetcher.attachments.size(), 1u);
    EXPECT_EQ(composer.attachments(withoutFetcher),
              (std::vector<DraftFile>{{withoutFetcher.attachments[0], "plan.pdf", 4}}));

    // A std::function needs a callable that can be copied and an atomic cannot be, so the copies
    // share one counter. It is atomic because the fetcher runs on the workers.
    auto fetches = std::make_shared<std::atomic<int>>(0);
    // The captures live in the function object and not in the coroutine, so that object has to
    // stay alive until the download has ended.
    composer.useAttachmentFetcher(
        [fetches, downloads](std::string accountID, std::string messageID,
                             std::string attachmentID) -> asio::awaitable<std::filesystem::path> {
            ++*fetches;
            // A wrong id does not fail the test on the spot: a throwing fetcher just leaves its
            // attachment out. The comparison of the names below then catches it.
            if (accountID != "a1" || messageID != "t2-m1" || attachmentID != "att2") {
                throw std::runtime_error("unexpected attachment");
            }
            co_return downloads / "fetched.bin";
        });
    const Draft fetched = open({DraftIntent::Forward{"t2", std::nullopt}});
    EXPECT_EQ(fetches->load(), 1);
    std::vector<std::string> names;
    for (const DraftFile& file : composer.attachments(fetched)) names.push_back(file.filename);
    // The order is that of the message's attachments, and the fetched copy takes the attachment's
    // name, not that of the downloaded fetched.bin.
    EXPECT_EQ(names, (std::vector<std::string>{"plan.pdf", "costs-2025.pdf"}));
    EXPECT_EQ(stored(fetched.id), fetched);

    // Found again, the forward copies nothing more.
    EXPECT_EQ(open({DraftIntent::Forward{"t2", std::nullopt}}), fetched);
    EXPECT_EQ(fetches->load(), 1);
    // Sorted by name here, unlike the draft's own list, which starts with plan.pdf.
    EXPECT_EQ(composerFolderNames(draftsRoot / fetched.id), (std::vector<std::string>{"costs-2025.pdf", "plan.pdf"}));

    // A failing fetcher leaves its attachment out.
    composer.useAttachmentFetcher(
        [](std::string, std::string, std::string) -> asio::awaitable<std::filesystem::path> {
            throw std::runtime_error("offline");
            // Never reached, but a co_return makes this lambda a coroutine. The exception
            // therefore appears when the result is awaited, as with a real download that fails.
            co_return std::filesystem::path();
        });
    storeThread("t3");
    storeAttachment("t3-m1", "att2", "costs.pdf", std::nullopt);
    EXPECT_TRUE(open({DraftIntent::Forward{"t3", std::nullopt}}).attachments.empty());
}

TEST_F(MailComposerTest, SendAgainMakesANewMailFromTheUsersSentMessageWithItsFiles) {
    composerWriteFile(root / "attachments" / "agenda.pdf", "agenda");
    storeThread("t1");
    // Adds a later message by the user, labelled SENT, next to Bob's. One of its files is on disk;
    // the other is not, and with no fetcher set it is left out.
    write([this](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "t1-m2", .threadID = "t1",
                                        .from = MailAddress{"Ann", "ann@example.com"},
                                        .to = {{"Bob", "bob@example.net"}}, .date = Timestamp{2'000},
                                        .labelIDs = {"SENT"}});
        MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = "t1-m2", .text = "Agenda attached."});
        MailRecords::insert(db, Attachment{.accountID = "a1", .messageID = "t1-m2", .attachmentID = "att1",
                                           .filename = "agenda.pdf",
                                           .localPath = (root / "attachments" / "agenda.pdf").string()});
        MailRecords::insert(db, Attachment{.accountID = "a1", .messageID = "t1-m2", .attachmentID = "att2",
                                           .filename = "later.pdf"});
    });
    signatures->readReceipt = true;

    // Without a message id the user's own sent mail is chosen, not Bob's, so the new draft goes to
    // Bob.
    const Draft again = open({DraftIntent::SendAgain{"t1", std::nullopt}});
    EXPECT_EQ(again.kind, DraftKind::new_);
    EXPECT_FALSE(again.threadID.has_value());
    EXPECT_EQ(again.to, (std::vector<MailAddress>{{"Bob", "bob@example.net"}}));
    EXPECT_EQ(again.subject, "Plans");
    EXPECT_TRUE(again.requestsReadReceipt);
    EXPECT_EQ(again.updatedAt, kComposerNow);
    EXPECT_EQ(composer.attachments(again), (std::vector<DraftFile>{{(draftsRoot / again.id / "agenda.pdf").string(),
                                                                    "agenda.pdf", 6}}));
    EXPECT_EQ(stored(again.id), again);
    // Each time a new mail.
    EXPECT_NE(open({DraftIntent::SendAgain{"t1", "t1-m2"}}).id, again.id);

    // This thread holds only Bob's message, so there is nothing of the user's to send again.
    storeThread("t2");
    try {
        open({DraftIntent::SendAgain{"t2", std::nullopt}});
        FAIL() << "sent again a thread without mail of the user";
    } catch (const SendError& error) {
        EXPECT_EQ(error.which(), SendError::Case::sourceMissing);
    }
    // Two drafts from t1; the failed attempt on t2 left none behind.
    EXPECT_EQ(composerRun(composer.drafts()).size(), 2u);
}

TEST_F(MailComposerTest, EditsStampTheClockAndKeepTheirOrder) {
    const Draft draft = open({DraftIntent::New{}});
    nowMilliseconds += 5'000;
    // The change sets a stamp of its own, which must lose: the composer stamps after applying the
    // change.
    composerRun(composer.update(draft.id, [](Draft& changed) {
        changed.subject = "Lunch";
        changed.updatedAt = Timestamp{1};
    }));
    std::optional<Draft> updated = stored(draft.id);
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(updated->subject, "Lunch");
    EXPECT_EQ(updated->updatedAt, Timestamp{kComposerNow.milliseconds + 5'000});
    // An update of an unknown id must not create a row.
    composerRun(composer.update("gone", [](Draft& changed) { changed.subject = "x"; }));
    EXPECT_FALSE(stored("gone").has_value());

    nowMilliseconds += 5'000;
    Draft saved{.id = "SAVED", .accountID = "a1", .subject = "Saved", .updatedAt = Timestamp{1}};
    composerRun(composer.save(saved));
    // The clock has moved twice by 5'000 since the start, and save replaces the stamp the caller
    // passed in.
    saved.updatedAt = Timestamp{kComposerNow.milliseconds + 10'000};
    EXPECT_EQ(stored("SAVED"), saved);
    saved.subject = "Saved again";
    composerRun(composer.save(saved));
    EXPECT_EQ(stored("SAVED")->subject, "Saved again");

    // SAVED was stamped at 10 s and the other draft at 5 s, so the later change comes first.
    const std::vector<Draft> listed = composerRun(composer.drafts());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "SAVED");
    EXPECT_EQ(listed[1].id, draft.id);
}

TEST_F(MailComposerTest, AttachmentsAreCopiedNumberedAndRemovedWithEveryEntry) {
    const Draft draft = open({DraftIntent::New{}});
    composerWriteFile(root / "one" / "notes.txt", "first");
    composerWriteFile(root / "two" / "notes.txt", "second!");
    const DraftFile first = composerRun(composer.attach(root / "one" / "notes.txt", draft.id));
    const DraftFile second = composerRun(composer.attach(root / "two" / "notes.txt", draft.id));
    EXPECT_EQ(first.filename, "notes.txt");
    // A name already taken in the draft's folder gets a number before its extension, so the first
    // copy is not overwritten.
    EXPECT_EQ(second.filename, "notes 2.txt");
    std::optional<Draft> attached = stored(draft.id);
    ASSERT_TRUE(attached.has_value());
    EXPECT_EQ(composer.attachments(*attached), (std::vector<DraftFile>{{first.path, "notes.txt", 5},
                                                                       {second.path, "notes 2.txt", 7}}));

    // A path listed twice goes with both entries; the other keeps its place.
    composerRun(composer.update(draft.id, [&first](Draft& changed) { changed.attachments.push_back(first.path); }));
    composerRun(composer.removeAttachment(first.path, draft.id));
    attached = stored(draft.id);
    EXPECT_EQ(attached->attachments, (std::vector<std::string>{second.path}));
    EXPECT_FALSE(std::filesystem::exists(first.path));

    // A file outside the draft folders is listed when it can be measured, and never deleted.
    const std::string outside = (root / "one" / "notes.txt").string();
    // Works on the draft passed in, which is stored nowhere. The missing path is dropped because
    // it cannot be measured.
    EXPECT_EQ(composer.attachments(Draft{.attachments = {outside, (root / "missing").string()}}),
              (std::vector<DraftFile>{{outside, "notes.txt", 5}}));
    // The path is not on this draft either, so the one thing at stake is the file, which must
    // survive because it lies outside the draft folders.
    composerRun(composer.removeAttachment(outside, draft.id));
    EXPECT_TRUE(std::filesystem::exists(outside));

    // The draft gone, the copy is still made and handed back, and nothing is written.
    const DraftFile orphan = composerRun(composer.attach(root / "one" / "notes.txt", "GONE"));
    EXPECT_TRUE(std::filesystem::exists(orphan.path));
    EXPECT_FALSE(stored("GONE").has_value());
    EXPECT_THROW(composerRun(composer.attach(root / "none.txt", draft.id)), std::filesystem::filesystem_error);

    // The folder still holds "notes 2.txt" at this point and has to go together with the row.
    composerRun(composer.discard(draft.id));
    EXPECT_FALSE(stored(draft.id).has_value());
    EXPECT_FALSE(std::filesystem::exists(draftsRoot / draft.id));
}

TEST_F(MailComposerTest, FrictionMeasuresTheDraftsFiles) {
    composerWriteFile(root / "big.bin", std::string(64, 'x'));
    Draft draft{.id = "D", .accountID = "a1", .to = {{std::nullopt, "bob@example.net"}}, .subject = "Files",
                .bodyText = "Here", .attachments = {(root / "big.bin").string()}};
    // A second composer over the same store and actions, whose attachment limit of 32 bytes is
    // below the 64 bytes of big.bin.
    MailComposer tight{store, actions, DraftFiles(draftsRoot), signatures,
                       SendLimits{.maxAttachmentBytes = 32, .maxMessageBytes = 1'000'000},
                       TimeZone::fixed(std::chrono::seconds(0))};
    EXPECT_EQ(tight.friction(draft), SendChecks::friction(draft, {64}, SendLimits{32, 1'000'000}));
    EXPECT_FALSE(tight.friction(draft).empty());
    // A file that cannot be measured adds no size, and with recipient, subject and body filled in
    // nothing else is left to object to.
    draft.attachments = {(root / "missing.bin").string()};
    EXPECT_TRUE(tight.friction(draft).empty());
}

TEST_F(MailComposerTest, SweepKeepsTheFoldersOfDraftsAndOfSendsNotYetDone) {
    composerWriteFile(root / "file.txt", "text");
    const Draft kept = open({DraftIntent::New{}});
    composerRun(composer.attach(root / "file.txt", kept.id));
    Draft queued = open({DraftIntent::New{}});
    composerRun(composer.update(queued.id, [](Draft& changed) {
        changed.to = {{std::nullopt, "bob@example.net"}};
        changed.subject = "Report";
        changed.bodyText = "Attached.";
    }));
    composerRun(composer.attach(root / "file.txt", queued.id));
    // Sending removes the draft's row, but its folder now belongs to the queued send and must
    // outlast the next sweep.
    const SendReceipt receipt = composerRun(composer.send(queued.id));
    EXPECT_FALSE(stored(queued.id).has_value());
    composerWriteFile(draftsRoot / "ORPHAN" / "file.txt", "text");
    composerWriteFile(draftsRoot / "stray.txt", "text");
    // An entry whose name cleans to a kept draft's folder name goes itself, not that folder.
    composerWriteFile(draftsRoot / (kept.id + "~") / "file.txt", "text");

    composerRun(composer.sweepFiles());
    // The ids are random, so the smaller one is put first to match the sorted names.
    EXPECT_EQ(composerFolderNames(draftsRoot), (std::vector<std::string>{std::min(kept.id, queued.id),
                                                                         std::max(kept.id, queued.id)}));
    EXPECT_EQ(composerFolderNames(draftsRoot / kept.id), (std::vector<std::string>{"file.txt"}));

    // Marks the send as done directly in the database. From then on nothing owns its folder, and
    // the next sweep takes it.
    write([&receipt](Connection& db) {
        db.execute("UPDATE pending_action SET state = 'done' WHERE id = :id", {{":id", receipt.id}});
    });
    composerRun(composer.sweepFiles());
    EXPECT_EQ(composerFolderNames(draftsRoot), (std::vector<std::string>{kept.id}));

    // A missing root is no failure.
    std::filesystem::remove_all(draftsRoot);
    // The sweep must not create the root again either.
    composerRun(composer.sweepFiles());
    EXPECT_FALSE(std::filesystem::exists(draftsRoot));
}

TEST_F(MailComposerTest, SendPassThroughsGoThroughTheActions) {
    Draft draft = open({DraftIntent::New{}});
    composerRun(composer.update(draft.id, [](Draft& changed) {
        changed.to = {{std::nullopt, "bob@example.net"}};
        changed.subject = "Later";
        changed.bodyText = "Tomorrow.";
    }));
    // One hour after the start, as 3'600'000 ms.
    const Timestamp at{kComposerNow.milliseconds + 3'600'000};
    const SendReceipt receipt = composerRun(composer.schedule(draft.id, at));
    const std::vector<QueuedMail> scheduled = composerRun(composer.scheduledMail());
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].id, receipt.id);
    EXPECT_EQ(scheduled[0].scheduledFor, at);
    // A scheduled mail appears in both lists, and as the same entry.
    EXPECT_EQ(composerRun(composer.queuedMail()), scheduled);

    // Still queued: dismissing deletes nothing.
    composerRun(composer.dismissFailedSend(receipt.id));
    EXPECT_EQ(composerRun(composer.queuedMail()).size(), 1u);
    // The id belongs to an ordinary send and not to a read receipt, so nothing is withdrawn and
    // undoSend below still finds the mail.
    EXPECT_FALSE(composerRun(composer.undoReadReceipt(receipt.id)));

    // Undoing brings the draft back under its old id, which is why the same id can be sent again
    // further down.
    const Draft back = composerRun(composer.undoSend(receipt.id));
    EXPECT_EQ(back.id, draft.id);
    EXPECT_EQ(back.subject, "Later");
    EXPECT_TRUE(composerRun(composer.queuedMail()).empty());

    const SendReceipt sent = composerRun(composer.send(draft.id));
    // Sets the failed state by hand, because dismissing deletes a send only in that state.
    write([&sent](Connection& db) {
        db.execute("UPDATE pending_action SET state = 'failed' WHERE id = :id", {{":id", sent.id}});
    });
    composerRun(composer.dismissFailedSend(sent.id));
    EXPECT_TRUE(composerRun(composer.queuedMail()).empty());
}

TEST_F(MailComposerTest, QuotedSenderNamesTheParentsSender) {
    storeThread("t1");
    EXPECT_EQ(composerRun(composer.quotedSender("a1", "t1", std::nullopt)), "Bob");
    // The parent is still there but has lost its sender, so there is neither a name nor an address
    // to give.
    write([](Connection& db) {
        db.execute("UPDATE message SET from_addr = NULL WHERE id = 't1-m1'");
    });
    EXPECT_EQ(composerRun(composer.quotedSender("a1", "t1", std::nullopt)), std::nullopt);
    EXPECT_EQ(composerRun(composer.quotedSender("a1", "none", std::nullopt)), std::nullopt);
}

TEST_F(MailComposerTest, SuggestionsComeFromAnIndexLoadedOncePerFiveMinutes) {
    // Stores a mail from the correspondent to Ann in a thread id of its own, for example "t-m1"
    // for "m1". Storing it does not refresh an index the composer has already loaded.
    const auto storeMail = [this](const std::string& id, const std::string& name, const std::string& email) {
        write([&](Connection& db) {
            MailRecords::insert(db, Message{.accountID = "a1", .id = id, .threadID = "t-" + id,
                                            .from = MailAddress{name, email},
                                            .to = {{std::nullopt, "ann@example.com"}}, .date = kComposerNow});
        });
    };
    const auto suggested = [this](const std::string& typed) {
        std::vector<std::string> emails;
        for (const MailAddress& address : composerRun(composer.suggestions(typed, {}, 5))) {
            emails.push_back(address.email);
        }
        return emails;
    };
    storeMail("m1", "Lena Müller", "lena@example.net");
    // The first call loads the index, so its age is counted from kComposerNow.
    EXPECT_EQ(suggested("mü"), (std::vector<std::string>{"lena@example.net"}));
    // The excluded address is written in another case than the stored one and must still match it.
    EXPECT_TRUE(composerRun(composer.suggestions("mu", {"LENA@example.net"}, 5)).empty());

    // A correspondent stored after the load is seen only once the index is 300 s old.
    storeMail("m2", "Lars Müller", "lars@example.net");
    struct Case {
        std::int64_t afterLoad;
        std::vector<std::string> expected;
    };
    // The lifetime is 300'000 ms. At 299'999 the old index still answers, without Lars; at 300'000
    // it has expired and is loaded again. The cases have to run in this order, because the second
    // one replaces the index.
    const std::vector<Case> cases{
        {299'999, {"lena@example.net"}},
        {300'000, {"lars@example.net", "lena@example.net"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterLoad);
        nowMilliseconds = kComposerNow.milliseconds + c.afterLoad;
        EXPECT_EQ(suggested("mül"), c.expected);
    }

    // A load that fails keeps the index held before; without one the answer is empty.
    write([](Connection& db) { db.execute("DROP TABLE message"); });
    // Counted from the reload in the last case, the index is again exactly 300'000 ms old, so a
    // load is tried and fails on the dropped table.
    nowMilliseconds += 300'000;
    EXPECT_EQ(suggested("l"), (std::vector<std::string>{"lars@example.net", "lena@example.net"}));
    // A new composer holds no index to fall back on, so the same failure leaves it with an empty
    // one.
    MailComposer fresh{store, actions, DraftFiles(draftsRoot), signatures, SendLimits::gmail,
                       TimeZone::fixed(std::chrono::seconds(0))};
    EXPECT_TRUE(composerRun(fresh.suggestions("l", {}, 5)).empty());
}

TEST_F(MailComposerTest, SendersListsEveryAccountsVerifiedAddressesOnceAndAfterChanges) {
    // Takes an optional because next on the stream yields one, while the plain list from senders
    // converts to it. A stream that has ended gives an empty list, so the comparison fails
    // cleanly.
    const auto emails = [](const std::optional<std::vector<SendAsAddress>>& list) {
        std::vector<std::string> listed;
        for (const SendAsAddress& address : list.value_or(std::vector<SendAsAddress>{})) {
            listed.push_back(address.email);
        }
        return listed;
    };
    EXPECT_EQ(emails(composerRun(composer.senders())),
              (std::vector<std::string>{"ann@example.com", "Sales@Example.com"}));

    AsyncStream<std::vector<SendAsAddress>> observed = composer.observeSenders();
    // The first value is the current list, delivered without any change having been made.
    EXPECT_EQ(emails(composerRun(observed.next())), (std::vector<std::string>{"ann@example.com", "Sales@Example.com"}));
    addAccount("a2", "bob@example.com");
    write([](Connection& db) {
        // The unverified address must stay out, and the new account's verified one follows those
        // of a1.
        SendAsStore::replace(db, "a2",
                             {SendAsAddress{.accountID = "a2", .email = "bob@example.com", .isVerified = true},
                              SendAsAddress{.accountID = "a2", .email = "unverified@example.com"}});
    });
    EXPECT_EQ(emails(composerRun(observed.next())),
              (std::vector<std::string>{"ann@example.com", "Sales@Example.com", "bob@example.com"}));
}

}  // namespace
}  // namespace velmo
