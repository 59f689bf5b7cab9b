/*
 * Runs the generic record operations on a store for a list of record types, then checks column
 * names, stored values and read failures on chosen records. Samples supplies a full row, a bare
 * row and the key they share, and RecordRoundTrip wraps them in insert, update, upsert, fetch and
 * delete steps. The fixture first seeds the account and the space that the samples name. The
 * reading tests work the other way round: they damage stored rows with raw SQL or shape a query
 * result, and expect decoding to fail or surplus columns to be ignored.
 */
#include "core/store/mail_records.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/store/account.hpp"
#include "core/store/assist_memory_record.hpp"
#include "core/store/attachment.hpp"
#include "core/store/draft.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/record_decoding_error.hpp"
#include "core/store/mail_space.hpp"
#include "core/store/send_as_address.hpp"
#include "core/store/space_exception.hpp"
#include "core/store/space_rule.hpp"
#include "core/store/stack_override.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "core/store/thread_space.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

// Seeds what the samples refer to: account "a1" and space "work". A sample for Account or
// MailSpace must use another key, or its plain insert would collide with these rows.
class MailRecordsFixture : public velmo::StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        write([](Connection& db) {
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('work', 'Work', '', 0)");
        });
    }
};

// Each record with every field set, and with every optional field absent and every list empty;
// both share one key so that updating one into the other shows that absent fields clear columns.
template <class R>
struct Samples;

template <>
struct Samples<Account> {
    // The times -5 and 0 are values, not signs of absence. If 0 were read back as "no time", the
    // round trip would no longer compare equal.
    static Account full() {
        return {.id = "a9",
                .email = "zoe@example.com",
                .historyID = "4410",
                .syncState = SyncState::needsReauth,
                .backfillPage = "page-7",
                .watchExpires = Timestamp{1'700'000'000'000},
                .inboxSyncedAt = Timestamp{-5},
                .backfillDoneAt = Timestamp{0}};
    }
    // Keeps the email because only the optional fields are dropped, and changes the sync state so
    // that the update also has an enumeration to overwrite.
    static Account bare() { return {.id = "a9", .email = "zoe@example.com", .syncState = SyncState::initial}; }
    static std::vector<SqlValue> key() { return {"a9"}; }
};

// Shows a key of two columns. The key values are given in the order of the primary key, account
// first, because they are paired with the columns by position.
template <>
struct Samples<MailLabel> {
    static MailLabel full() {
        return {.accountID = "a1", .id = "Label_5", .name = "Work", .type = LabelType::user, .role = LabelRole::snoozed};
    }
    // Besides dropping the role it turns the type from user to system, so an update that skipped
    // the type column would be noticed.
    static MailLabel bare() { return {.accountID = "a1", .id = "Label_5", .name = "Work", .type = LabelType::system}; }
    static std::vector<SqlValue> key() { return {"a1", "Label_5"}; }
};

template <>
struct Samples<MailThread> {
    // The participants are held as JSON text in a string field, so the text itself has to come
    // back unchanged.
    static MailThread full() {
        return {.accountID = "a1",
                .id = "t1",
                .subject = "Lunch?",
                .snippet = "Shall we",
                .participantsJSON = R"([{"email":"bob@example.com","name":"Bob"}])",
                .lastDate = Timestamp{1'700'000'000'123},
                .messageCount = 3,
                .isUnread = true,
                .inInbox = true,
                .stack = Stack::fyi,
                .hasAttachment = true,
                .historyID = "99"};
    }
    // Leaves the flags and texts at their defaults. The row written from it has 0 for the three
    // flags and NULL for subject, snippet, participants and history id.
    static MailThread bare() {
        return {.accountID = "a1", .id = "t1", .lastDate = Timestamp{7}, .messageCount = 0, .stack = Stack::low};
    }
    static std::vector<SqlValue> key() { return {"a1", "t1"}; }
};

template <>
struct Samples<ThreadLabel> {
    static ThreadLabel full() { return {.accountID = "a1", .threadID = "t1", .labelID = "INBOX"}; }
    // The three fields are also the key, so a bare row could not differ without becoming another
    // row. The update then sets columns to their own values and still reports a match, and the
    // upsert takes the DO NOTHING branch.
    static ThreadLabel bare() { return full(); }
    static std::vector<SqlValue> key() { return {"a1", "t1", "INBOX"}; }
};

template <>
struct Samples<Message> {
    // One recipient has no name and the other has one, which covers both JSON shapes of an
    // address. The headers are given out of name order: they are stored with List-Id before
    // Message-ID, whereas the label ids keep their given order, UNREAD before INBOX.
    static Message full() {
        return {.accountID = "a1",
                .id = "m1",
                .threadID = "t1",
                .from = MailAddress{.name = "Bob", .email = "bob@example.com"},
                .to = {{.name = std::nullopt, .email = "ann@example.com"}, {.name = "Cy", .email = "cy@example.com"}},
                .cc = {{.name = "Dee", .email = "dee@example.com"}},
                .date = Timestamp{1'700'000'000'000},
                .headers = {{"Message-ID", "<m1@example.com>"}, {"List-Id", "<news.example.com>"}},
                .labelIDs = {"UNREAD", "INBOX"},
                .bodyState = BodyState::loaded};
    }
    // Has no sender, recipients, headers or labels. An absent sender is stored as NULL, but empty
    // lists are stored as "[]" and empty headers as "{}".
    static Message bare() { return {.accountID = "a1", .id = "m1", .threadID = "t1", .date = Timestamp{1}}; }
    static std::vector<SqlValue> key() { return {"a1", "m1"}; }
};

template <>
struct Samples<MessageBody> {
    // The text ends in a line break that has to survive storage, so trimming on the way in or out
    // would fail the comparison.
    static MessageBody full() {
        return {.accountID = "a1", .messageID = "m1", .html = "<p>Hi</p>", .text = "Hi\n"};
    }
    static MessageBody bare() { return {.accountID = "a1", .messageID = "m1"}; }
    static std::vector<SqlValue> key() { return {"a1", "m1"}; }
};

template <>
struct Samples<Attachment> {
    // A size of 0 is a known size and is stored as 0. The bare sample has no size and stores NULL,
    // so updating one into the other tells the two apart.
    static Attachment full() {
        return {.accountID = "a1",
                .messageID = "m1",
                .attachmentID = "att-1",
                .filename = "plan.pdf",
                .mimeType = "application/pdf",
                .size = 0,
                .contentID = "<logo@x>",
                .localPath = "/tmp/plan.pdf"};
    }
    static Attachment bare() { return {.accountID = "a1", .messageID = "m1", .attachmentID = "att-1"}; }
    static std::vector<SqlValue> key() { return {"a1", "m1", "att-1"}; }
};

template <>
struct Samples<PendingAction> {
    // Sets the state and the attempt count to values other than the defaults, so the update to the
    // bare sample has to reset them.
    static PendingAction full() {
        return {.id = "p1",
                .accountID = "a1",
                .kind = ActionKind::send,
                .threadID = "t1",
                .payload = R"({"group":"g1"})",
                .createdAt = Timestamp{10},
                .notBefore = Timestamp{20},
                .attempts = 4,
                .state = ActionState::failed,
                .waitMs = 10'000};
    }
    // The state and the attempts come from the member defaults and are stored as "queued" and 0,
    // while the absent wait and not-before time become NULL.
    static PendingAction bare() {
        return {.id = "p1", .accountID = "a1", .kind = ActionKind::label, .createdAt = Timestamp{10}};
    }
    static std::vector<SqlValue> key() { return {"p1"}; }
};

template <>
struct Samples<Draft> {
    // Gives the three recipient lists different people, so a mix-up between the to, cc and bcc
    // columns would show in the comparison.
    static Draft full() {
        return {.id = "d1",
                .accountID = "a1",
                .threadID = "t1",
                .inReplyTo = "<m1@example.com>",
                .to = {{.name = "Bob", .email = "bob@example.com"}},
                .cc = {{.name = std::nullopt, .email = "cy@example.com"}},
                .bcc = {{.name = std::nullopt, .email = "dee@example.com"}},
                .subject = "Re: Lunch?",
                .bodyText = "Yes.",
                .attachments = {"menu.pdf", "map.png"},
                .updatedAt = Timestamp{1'700'000'000'500},
                .kind = DraftKind::reply,
                .sendAt = Timestamp{1'700'000'600'000},
                .followUpAt = Timestamp{1'700'100'000'000},
                .fromEmail = "ann.work@example.com",
                .requestsReadReceipt = true};
    }
    // Relies on defaults for the rest: the kind is stored as "new", the read-receipt flag as 0 and
    // the four lists as "[]".
    static Draft bare() { return {.id = "d1", .accountID = "a1", .updatedAt = Timestamp{3}}; }
    static std::vector<SqlValue> key() { return {"d1"}; }
};

template <>
struct Samples<SendAsAddress> {
    // The three flags are true here and left at their defaults in the bare sample, so the updates
    // write them in both directions.
    static SendAsAddress full() {
        return {.accountID = "a1",
                .email = "ann.work@example.com",
                .displayName = "Ann at work",
                .replyTo = "desk@example.com",
                .isPrimary = true,
                .isDefault = true,
                .isVerified = true,
                .position = 2};
    }
    static SendAsAddress bare() { return {.accountID = "a1", .email = "ann.work@example.com"}; }
    static std::vector<SqlValue> key() { return {"a1", "ann.work@example.com"}; }
};

template <>
struct Samples<MailSpace> {
    static MailSpace full() { return {.id = "trips", .name = "Trips", .icon = "airplane", .sortOrder = 3}; }
    // No field is optional here, so the empty end of the range is used instead: empty texts and a
    // sort order of -1, which must be read back as such.
    static MailSpace bare() { return {.id = "trips", .name = "", .icon = "", .sortOrder = -1}; }
    static std::vector<SqlValue> key() { return {"trips"}; }
};

template <>
struct Samples<SpaceRule> {
    // The whole rule is its key, so full and bare are the same row. In the key the kind appears as
    // its stored text, "domain", because key values are plain column values and not enumerators.
    static SpaceRule full() { return SpaceRule("work", SpaceRuleKind::domain, "corp.example"); }
    static SpaceRule bare() { return full(); }
    static std::vector<SqlValue> key() { return {"work", "domain", "corp.example"}; }
};

template <>
struct Samples<SpaceException> {
    static SpaceException full() { return {.accountID = "a1", .threadID = "t1", .spaceID = "work"}; }
    // Equal to the full sample for the same reason as ThreadLabel: account, thread and space
    // together form the key.
    static SpaceException bare() { return full(); }
    static std::vector<SqlValue> key() { return {"a1", "t1", "work"}; }
};

template <>
struct Samples<ThreadSpace> {
    static ThreadSpace full() {
        return {.accountID = "a1",
                .threadID = "t1",
                .spaceID = "work",
                .inInbox = true,
                .stack = Stack::low,
                .lastDate = Timestamp{1'700'000'000'123},
                .isUnread = true};
    }
    // Uses time 0 and leaves the inbox flag, the unread flag and the stack at their defaults, so
    // the update has to overwrite these columns.
    static ThreadSpace bare() {
        return {.accountID = "a1", .threadID = "t1", .spaceID = "work", .lastDate = Timestamp{0}};
    }
    static std::vector<SqlValue> key() { return {"a1", "t1", "work"}; }
};

template <>
struct Samples<SenderOverride> {
    static SenderOverride full() { return SenderOverride("ann@corp.example", Stack::low, Timestamp{1'700'000'000'000}); }
    // Stack and time differ from the full sample; the address stays the same because it is the
    // key.
    static SenderOverride bare() { return SenderOverride("ann@corp.example", Stack::fyi, Timestamp{0}); }
    static std::vector<SqlValue> key() { return {"ann@corp.example"}; }
};

template <>
struct Samples<ThreadStackOverride> {
    static ThreadStackOverride full() {
        return {.accountID = "a1", .threadID = "t1", .stack = Stack::low, .updatedAt = Timestamp{1'700'000'000'000}};
    }
    static ThreadStackOverride bare() { return {.accountID = "a1", .threadID = "t1"}; }
    static std::vector<SqlValue> key() { return {"a1", "t1"}; }
};

template <>
struct Samples<ThreadSummaryRecord> {
    // The answer false for isReceipt is stored as 0 and differs from no answer, which is stored as
    // NULL.
    static ThreadSummaryRecord full() {
        return ThreadSummaryRecord::made("a1", "t1", "m1", "Lunch on Friday?",
                                         OnDeviceSignals{.asksForAction = true, .isReceipt = false,
                                                         .isFromPerson = true},
                                         Timestamp{1'700'000'000'000});
    }
    // The message id changes from m1 to m2 without creating a second row, since the key is only
    // account and thread. Absent signals leave the three answer columns NULL together.
    static ThreadSummaryRecord bare() {
        return ThreadSummaryRecord::made("a1", "t1", "m2", std::nullopt, std::nullopt, Timestamp{0});
    }
    static std::vector<SqlValue> key() { return {"a1", "t1"}; }
};

template <>
struct Samples<FollowUpRecord> {
    // The times run in order: remindAt is 259,200,000 after sentAt, and firedAt is 500 after that.
    // A notifiedAt of 0 is still a present value.
    static FollowUpRecord full() {
        return {.accountID = "a1",
                .threadID = "t1",
                .messageID = "m2",
                .sentAt = Timestamp{1'700'000'000'000},
                .remindAt = Timestamp{1'700'259'200'000},
                .firedAt = Timestamp{1'700'259'200'500},
                .notifiedAt = Timestamp{0}};
    }
    // Moves the follow-up to message m3 and drops firedAt and notifiedAt. The row is still found
    // by account and thread, so the update must clear both columns.
    static FollowUpRecord bare() {
        return {.accountID = "a1", .threadID = "t1", .messageID = "m3", .sentAt = Timestamp{5}, .remindAt = Timestamp{9}};
    }
    static std::vector<SqlValue> key() { return {"a1", "t1"}; }
};

template <>
struct Samples<InboxLabelRecord> {
    static InboxLabelRecord full() { return {.accountID = "a1", .labelID = "Label_7", .stack = Stack::low}; }
    // The stack is the only field outside the key, so it alone shows that an update or upsert took
    // effect.
    static InboxLabelRecord bare() { return {.accountID = "a1", .labelID = "Label_7", .stack = Stack::mustSee}; }
    static std::vector<SqlValue> key() { return {"a1", "Label_7"}; }
};

template <>
struct Samples<LabelReviewRecord> {
    static LabelReviewRecord full() { return {.accountID = "a1", .reviewedAt = Timestamp{1'700'000'000'000}}; }
    static LabelReviewRecord bare() { return {.accountID = "a1"}; }
    static std::vector<SqlValue> key() { return {"a1"}; }
};

template <>
struct Samples<ThreadMemoryRecord> {
    // The tags are JSON text kept in a string, so the record compares the exact characters, not a
    // parsed list.
    static ThreadMemoryRecord full() {
        return {.accountID = "a1",
                .threadID = "t1",
                .body = "Keep it short.",
                .updatedAt = Timestamp{1'700'000'000'000},
                .tags = R"(["brief"])",
                .tone = "friendly"};
    }
    // The body falls back to an empty string and is stored as "", while the missing tags and tone
    // are stored as NULL.
    static ThreadMemoryRecord bare() { return {.accountID = "a1", .threadID = "t1", .updatedAt = Timestamp{2}}; }
    static std::vector<SqlValue> key() { return {"a1", "t1"}; }
};

template <>
struct Samples<WorkspaceMemoryRecord> {
    static WorkspaceMemoryRecord full() {
        return {.accountID = "a1",
                .body = "Sign as Ann.",
                .updatedAt = Timestamp{1'700'000'000'000},
                .tags = R"(["signature"])",
                .tone = "formal"};
    }
    static WorkspaceMemoryRecord bare() { return {.accountID = "a1", .body = "", .updatedAt = Timestamp{2}}; }
    static std::vector<SqlValue> key() { return {"a1"}; }
};

template <>
struct Samples<SpaceMemoryRecord> {
    // Tags of "[]" are present although the list in them is empty. The bare sample has no tags at
    // all, so the round trip keeps the two apart.
    static SpaceMemoryRecord full() {
        return {.spaceID = "work",
                .body = "Mention the ticket number.",
                .updatedAt = Timestamp{1'700'000'000'000},
                .tags = "[]",
                .tone = "direct"};
    }
    // A body of one space must not be trimmed to nothing, and a time of -1 must not be taken for a
    // missing one.
    static SpaceMemoryRecord bare() { return {.spaceID = "work", .body = " ", .updatedAt = Timestamp{-1}}; }
    static std::vector<SqlValue> key() { return {"work"}; }
};

// The steps on a record's sample row are plain functions: the store's type-erased calls are then
// instantiated once per signature rather than once per lambda of every record type.
template <class R>
class RecordRoundTrip : public MailRecordsFixture {
protected:
    // Looks the row up by key, which finds it after any of the steps below because the full and
    // bare samples share that key.
    static std::optional<R> fetchSample(Connection& db) { return MailRecords::fetchByKey<R>(db, Samples<R>::key()); }
    static void insertFull(Connection& db) { MailRecords::insert(db, Samples<R>::full()); }
    static void insertBare(Connection& db) { MailRecords::insert(db, Samples<R>::bare()); }
    static void upsertFull(Connection& db) { MailRecords::upsert(db, Samples<R>::full()); }
    static void upsertBare(Connection& db) { MailRecords::upsert(db, Samples<R>::bare()); }
    // Hands back what update reports, so a test can also use it to see that no row matched.
    static bool updateFull(Connection& db) { return MailRecords::update(db, Samples<R>::full()); }
    static bool deleteSample(Connection& db) { return MailRecords::deleteByKey<R>(db, Samples<R>::key()); }

    // Reads in a call of its own after the write has ended, so the tests see what was stored and
    // not the record that was passed in.
    std::optional<R> readBack() { return this->read(&fetchSample); }
};

using Records = ::testing::Types<Account, MailLabel, MailThread, ThreadLabel, Message, MessageBody, Attachment,
                                 PendingAction, Draft, SendAsAddress, MailSpace, SpaceRule, SpaceException,
                                 ThreadSpace, SenderOverride, ThreadStackOverride, ThreadSummaryRecord,
                                 InboxLabelRecord, LabelReviewRecord, FollowUpRecord, ThreadMemoryRecord,
                                 WorkspaceMemoryRecord, SpaceMemoryRecord>;
// Runs the typed tests below once for each type in the list. A type added there needs a Samples
// specialization with full, bare and key, as well as hashing and equality for the comparisons.
TYPED_TEST_SUITE(RecordRoundTrip, Records);

// Takes one row from full to bare and back to full, then deletes it. The middle step proves that
// absent fields clear their columns, and the last one that they can be filled again.
TYPED_TEST(RecordRoundTrip, ReadsBackWhatWasInsertedAndUpdated) {
    using R = TypeParam;
    const struct {
        const char* name;
        R record;
    } steps[] = {{"every field set", Samples<R>::full()},
                 {"updated to no optional field", Samples<R>::bare()},
                 {"updated back", Samples<R>::full()}};
    // Only the first step may insert. The later ones find the row already there and have to go
    // through update.
    bool first = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        this->write([&](Connection& db) {
            if (first) {
                MailRecords::insert(db, step.record);
            } else {
                EXPECT_TRUE(MailRecords::update(db, step.record));
            }
        });
        // Cleared after the write has returned, because the lambda reads the flag by reference
        // while it runs.
        first = false;
        const auto stored = this->readBack();
        // Stops the test if there is no row, since the lines below dereference the optional.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, step.record);
        // Equal records must have equal hashes, also when one was built from a stored row and the
        // other in code.
        EXPECT_EQ(std::hash<R>{}(*stored), std::hash<R>{}(step.record));
    }
    EXPECT_TRUE(this->write(&TestFixture::deleteSample));
    EXPECT_EQ(this->readBack(), std::nullopt);
    // With the row deleted, update matches nothing and returns false. It must not bring the row
    // back, which is the difference from upsert.
    EXPECT_FALSE(this->write(&TestFixture::updateFull));
}

TYPED_TEST(RecordRoundTrip, InsertingAnExistingKeyFailsAndKeepsTheRow) {
    using R = TypeParam;
    this->write(&TestFixture::insertFull);
    // The bare sample has the same primary key, so SQLite rejects it with a constraint error,
    // which arrives as SqliteError.
    EXPECT_THROW(this->write(&TestFixture::insertBare), SqliteError);
    // Comparing with the full sample shows that the failed insert overwrote no column on its way.
    EXPECT_EQ(this->readBack(), Samples<R>::full());
}

TYPED_TEST(RecordRoundTrip, UpsertingInsertsOrOverwritesTheRowWithTheKey) {
    using R = TypeParam;
    // No row has the key yet, so this call takes the insert path; the second upsert meets the row
    // and takes the conflict path.
    this->write(&TestFixture::upsertFull);
    EXPECT_EQ(this->readBack(), Samples<R>::full());
    this->write(&TestFixture::upsertBare);
    // Fields absent from the bare sample must be empty now: the conflict path copies NULLs too and
    // does not keep the older values.
    EXPECT_EQ(this->readBack(), Samples<R>::bare());
}

// Spells the column names out by hand, so a renamed or reordered key fails here even if writing
// and reading still agree with each other. Several names can't be derived from the field: from is
// stored in from_addr, and requestsReadReceipt in read_receipt.
TEST(RecordKeys, NameTheirColumnsInFieldOrder) {
    const auto columns = [](const RecordRow& row) {
        std::vector<std::string_view> names;
        for (const auto& column : row) names.push_back(column.column);
        return names;
    };
    using V = std::vector<std::string_view>;
    EXPECT_EQ(columns(Samples<Account>::full().toRow()),
              (V{"id", "email", "history_id", "sync_state", "backfill_page", "watch_expires", "inbox_synced_at",
                 "backfill_done_at"}));
    EXPECT_EQ(columns(Samples<MailThread>::full().toRow()),
              (V{"account_id", "id", "subject", "snippet", "participants", "last_date", "message_count", "is_unread",
                 "in_inbox", "stack", "has_attachment", "history_id"}));
    EXPECT_EQ(columns(Samples<Message>::full().toRow()),
              (V{"account_id", "id", "thread_id", "from_addr", "to_addrs", "cc_addrs", "date", "headers", "label_ids",
                 "body_state"}));
    EXPECT_EQ(columns(Samples<Draft>::full().toRow()),
              (V{"id", "account_id", "thread_id", "in_reply_to", "to_addrs", "cc_addrs", "bcc_addrs", "subject",
                 "body_text", "attachments", "updated_at", "kind", "send_at", "follow_up_at", "from_email",
                 "read_receipt"}));
    EXPECT_EQ(columns(Samples<SendAsAddress>::full().toRow()),
              (V{"account_id", "email", "display_name", "reply_to", "is_primary", "is_default", "is_verified",
                 "position"}));
    EXPECT_EQ(columns(Samples<ThreadSpace>::full().toRow()),
              (V{"account_id", "thread_id", "space_id", "in_inbox", "stack", "last_date", "is_unread"}));
    EXPECT_EQ(columns(Samples<MailSpace>::full().toRow()), (V{"id", "name", "icon", "sort_order"}));
    EXPECT_EQ(columns(Samples<ThreadSummaryRecord>::full().toRow()),
              (V{"account_id", "thread_id", "message_id", "summary", "asks_action", "is_receipt", "from_person",
                 "created_at"}));
    EXPECT_EQ(columns(Samples<ThreadStackOverride>::full().toRow()),
              (V{"account_id", "thread_id", "stack", "updated_at"}));
    EXPECT_EQ(columns(Samples<FollowUpRecord>::full().toRow()),
              (V{"account_id", "thread_id", "message_id", "sent_at", "remind_at", "fired_at", "notified_at"}));
    EXPECT_EQ(columns(Samples<ThreadMemoryRecord>::full().toRow()),
              (V{"account_id", "thread_id", "body", "updated_at", "tags", "tone"}));
    EXPECT_EQ(columns(Samples<WorkspaceMemoryRecord>::full().toRow()),
              (V{"account_id", "body", "updated_at", "tags", "tone"}));
    EXPECT_EQ(columns(Samples<SpaceMemoryRecord>::full().toRow()), (V{"space_id", "body", "updated_at", "tags", "tone"}));
    // For these two records only one key each is compared, both being names where the capital
    // letter turns into an underscore.
    EXPECT_EQ(rawValue(PendingAction::CodingKeys::notBefore), "not_before");
    EXPECT_EQ(rawValue(Attachment::CodingKeys::contentID), "content_id");
}

// Compares the raw column values with literals. A round trip alone would miss a change of format
// that writing and reading share, although rows stored earlier would then no longer be readable.
TEST(RecordRows, WriteEveryFieldInItsColumnForm) {
    const SqlValue null = nullptr;
    // Drops the column names and keeps the order, so the expected lists below are matched to the
    // columns by position.
    const auto values = [](const RecordRow& row) {
        std::vector<SqlValue> found;
        for (const auto& column : row) found.push_back(column.value);
        return found;
    };
    using V = std::vector<SqlValue>;
    // The cases fix the stored forms: absent optionals are NULL, empty lists "[]", flags 0 or 1,
    // enumerations their text and times integers. Within JSON objects the members appear in name
    // order, so "email" precedes "name" and an absent name is left out.
    const struct {
        const char* name;
        V written;
        V expected;
    } cases[] = {
        {"account without positions", values(Samples<Account>::bare().toRow()),
         V{"a9", "zoe@example.com", null, "initial", null, null, null, null}},
        {"account", values(Samples<Account>::full().toRow()),
         V{"a9", "zoe@example.com", "4410", "needsReauth", "page-7", std::int64_t{1'700'000'000'000}, std::int64_t{-5},
           std::int64_t{0}}},
        {"label without a role", values(Samples<MailLabel>::bare().toRow()), V{"a1", "Label_5", "Work", "system", null}},
        {"thread without participants", values(Samples<MailThread>::bare().toRow()),
         V{"a1", "t1", null, null, null, std::int64_t{7}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, "low",
           std::int64_t{0}, null}},
        {"message without sender, recipients, headers or labels", values(Samples<Message>::bare().toRow()),
         V{"a1", "m1", "t1", null, "[]", "[]", std::int64_t{1}, "{}", "[]", "none"}},
        {"message", values(Samples<Message>::full().toRow()),
         V{"a1", "m1", "t1", R"({"email":"bob@example.com","name":"Bob"})",
           R"([{"email":"ann@example.com"},{"email":"cy@example.com","name":"Cy"}])",
           R"([{"email":"dee@example.com","name":"Dee"}])", std::int64_t{1'700'000'000'000},
           R"({"List-Id":"<news.example.com>","Message-ID":"<m1@example.com>"})", R"(["UNREAD","INBOX"])", "loaded"}},
        {"body without html or text", values(Samples<MessageBody>::bare().toRow()), V{"a1", "m1", null, null}},
        {"attachment without size", values(Samples<Attachment>::bare().toRow()),
         V{"a1", "m1", "att-1", null, null, null, null, null}},
        {"attachment of size 0", values(Samples<Attachment>::full().toRow()),
         V{"a1", "m1", "att-1", "plan.pdf", "application/pdf", std::int64_t{0}, "<logo@x>", "/tmp/plan.pdf"}},
        {"action without thread, payload or not-before time", values(Samples<PendingAction>::bare().toRow()),
         V{"p1", "a1", "label", null, null, std::int64_t{10}, null, std::int64_t{0}, "queued", null}},
        {"follow-up not fired", values(Samples<FollowUpRecord>::bare().toRow()),
         V{"a1", "t1", "m3", std::int64_t{5}, std::int64_t{9}, null, null}},
        {"thread memory without tags or tone", values(Samples<ThreadMemoryRecord>::bare().toRow()),
         V{"a1", "t1", "", std::int64_t{2}, null, null}},
        {"draft without recipients or attachments", values(Samples<Draft>::bare().toRow()),
         V{"d1", "a1", null, null, "[]", "[]", "[]", null, null, "[]", std::int64_t{3}, "new", null, null, null,
           std::int64_t{0}}},
        {"draft", values(Samples<Draft>::full().toRow()),
         V{"d1", "a1", "t1", "<m1@example.com>", R"([{"email":"bob@example.com","name":"Bob"}])",
           R"([{"email":"cy@example.com"}])", R"([{"email":"dee@example.com"}])", "Re: Lunch?", "Yes.",
           R"(["menu.pdf","map.png"])", std::int64_t{1'700'000'000'500}, "reply", std::int64_t{1'700'000'600'000},
           std::int64_t{1'700'100'000'000}, "ann.work@example.com", std::int64_t{1}}},
        {"summary without text or answers", values(Samples<ThreadSummaryRecord>::bare().toRow()),
         V{"a1", "t1", "m2", null, null, null, null, std::int64_t{0}}},
        {"summary", values(Samples<ThreadSummaryRecord>::full().toRow()),
         V{"a1", "t1", "m1", "Lunch on Friday?", std::int64_t{1}, std::int64_t{0}, std::int64_t{1},
           std::int64_t{1'700'000'000'000}}},
        {"sender override", values(SenderOverride(" Ann@Corp.Example\n", Stack::fyi, Timestamp{2}).toRow()),
         V{"ann@corp.example", "fyi", std::int64_t{2}}},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since the cases share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

// Guards the comparison that the round trips depend on. If an absent value equalled a present one,
// a column that was not cleared would go unnoticed.
TEST(RecordEquality, AnAbsentOptionalDiffersFromAPresentOne) {
    MailLabel withoutRole = Samples<MailLabel>::bare();
    MailLabel withRole = withoutRole;
    withRole.role = LabelRole::space;
    EXPECT_NE(withoutRole, withRole);
    Attachment unsized = Samples<Attachment>::bare();
    Attachment empty = unsized;
    // Size 0 is the critical value: a comparison that treated a missing size as 0 would call the
    // two attachments equal.
    empty.size = 0;
    EXPECT_NE(unsized, empty);
}

class RecordReading : public MailRecordsFixture {};

using Read = std::function<void(Connection&)>;

// Builds a read that decodes the rows of a query as R, by default the record's whole table. Cases
// that need a NULL or a missing column pass their own SELECT, so nothing stored has to change.
template <class R>
Read rows(std::string sql = "SELECT * FROM " + std::string(R::tableName)) {
    // The SQL is captured by value because the function is stored in the case table and runs long
    // after this call has returned.
    return [sql](Connection& db) { (void)MailRecords::fetchAll<R>(db, sql); };
}

// Every way a row can break the reading rule, on rows the schema lets exist or on query results.
TEST_F(RecordReading, FailsTheReadOnARowThatBreaksTheRule) {
    // Gives the reads a valid row to damage; the account row comes from the fixture. No body is
    // inserted: the message_body case builds its row from the thread, which is why that one has to
    // exist.
    write([](Connection& db) {
        MailRecords::insert(db, Samples<MailLabel>::full());
        MailRecords::insert(db, Samples<MailThread>::full());
        MailRecords::insert(db, Samples<Message>::full());
        MailRecords::insert(db, Samples<Attachment>::full());
        MailRecords::insert(db, Samples<PendingAction>::full());
        MailRecords::insert(db, Samples<Draft>::full());
        MailRecords::insert(db, Samples<ThreadLabel>::full());
    });
    // An empty corruption means that the query alone produces the bad row. The damaging updates
    // succeed because SQLite keeps text such as 'soon' in a numeric column and accepts NULL in a
    // text primary key. Two message queries also omit sender and recipients, yet the expected
    // errors name date and body_state, so those other columns may be missing.
    const struct {
        const char* name;
        const char* corruption;
        Read read;
        const char* table;
        const char* column;
    } cases[] = {
        {"a sync state in other letter case", "UPDATE account SET sync_state = 'Idle'", rows<Account>(), "account",
         "sync_state"},
        {"a time column holding text", "UPDATE account SET watch_expires = 'soon'", rows<Account>(), "account",
         "watch_expires"},
        {"a label role that names no case", "UPDATE label SET role = 'archive'", rows<MailLabel>(), "label",
         "role"},
        {"a stack that names no case", "UPDATE thread SET stack = 'MustSee'", rows<MailThread>(), "thread",
         "stack"},
        {"a count holding text", "UPDATE thread SET message_count = 'three'", rows<MailThread>(), "thread",
         "message_count"},
        {"recipients that are not JSON", "UPDATE message SET to_addrs = '[{'", rows<Message>(), "message",
         "to_addrs"},
        {"recipients that are one address, not a list",
         R"(UPDATE message SET cc_addrs = '{"email":"a@example.com"}')", rows<Message>(), "message", "cc_addrs"},
        {"label ids that are an object", R"(UPDATE message SET label_ids = '{"INBOX":1}')", rows<Message>(),
         "message", "label_ids"},
        {"label ids holding a number", R"(UPDATE message SET label_ids = '["INBOX",7]')", rows<Message>(),
         "message", "label_ids"},
        {"headers holding a list", R"(UPDATE message SET headers = '["Subject"]')", rows<Message>(), "message",
         "headers"},
        {"a sender without an address", R"(UPDATE message SET from_addr = '{"name":"Bob"}')", rows<Message>(),
         "message", "from_addr"},
        {"a body state that names no case", "UPDATE message SET body_state = 'partial'", rows<Message>(),
         "message", "body_state"},
        {"a NULL date", "", rows<Message>("SELECT account_id, id, thread_id, NULL AS date, body_state FROM message"),
         "message", "date"},
        {"a required column left out", "", rows<Message>("SELECT account_id, id, thread_id, date FROM message"),
         "message", "body_state"},
        {"a size holding text", "UPDATE attachment SET size = 'big'", rows<Attachment>(), "attachment", "size"},
        {"an action state that names no case", "UPDATE pending_action SET state = 'paused'",
         rows<PendingAction>(), "pending_action", "state"},
        {"an action kind that names no case", "UPDATE pending_action SET kind = 'delete'", rows<PendingAction>(),
         "pending_action", "kind"},
        {"a NULL action id", "UPDATE pending_action SET id = NULL", rows<PendingAction>(), "pending_action", "id"},
        {"a draft kind that names no case", "UPDATE draft SET kind = 'draft'", rows<Draft>(), "draft", "kind"},
        {"draft recipients that are one address", R"(UPDATE draft SET to_addrs = '{"email":"a@example.com"}')",
         rows<Draft>(), "draft", "to_addrs"},
        {"a read-receipt flag holding text", "UPDATE draft SET read_receipt = 'yes'", rows<Draft>(), "draft",
         "read_receipt"},
        {"a NULL label id", "", rows<ThreadLabel>("SELECT account_id, thread_id, NULL AS label_id FROM thread_label"),
         "thread_label", "label_id"},
        {"a body holding a number", "", rows<MessageBody>("SELECT account_id, 'm1' AS message_id, 5 AS html FROM thread"),
         "message_body", "html"},
    };
    // Thrown to roll a case's corruption back when its read unexpectedly succeeds.
    struct ReadSucceeded {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Damage and read share one write, so the exception that leaves it undoes the damage.
            // The next case then starts from valid rows, and the order of the cases doesn't
            // matter.
            write([&](Connection& db) {
                // Tests the first character, so the empty string skips the statement.
                if (*c.corruption) db.execute(c.corruption);
                c.read(db);
                throw ReadSucceeded{};
            });
        } catch (const RecordDecodingError& error) {
            // The table is the one the record declares, not the one in the query: the message_body
            // case selects from thread and still expects "message_body".
            EXPECT_EQ(error.table(), c.table);
            EXPECT_EQ(error.column(), c.column);
            // The message stays general. Table and column are available only through the accessors
            // checked above.
            EXPECT_STREQ(error.what(), "Some stored mail could not be read.");
        } catch (const ReadSucceeded&) {
            // A read that accepts the bad row fails its own case, and the loop goes on to the next
            // one.
            ADD_FAILURE() << "the read succeeded";
        }
    }
}

// Reading goes by column name, so a row may carry more than the record needs. That allows joins
// and columns that other code maintains.
TEST_F(RecordReading, IgnoresColumnsThatAreNotFields) {
    write([](Connection& db) {
        // Both columns belong to the account table but have no field in Account, so the last check
        // must give the same record as without them.
        db.execute("UPDATE account SET sync_phase = 'inbox', threads_total = 5 WHERE id = 'a1'");
        MailRecords::insert(db, Samples<MailLabel>::full());
        MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = "t1", .labelID = "Label_5"});
    });
    const auto labels = read([](Connection& db) {
        // The join adds a thread_id column to the label's own columns. One label with one matching
        // thread gives one row, which must equal the plain label.
        return MailRecords::fetchAll<MailLabel>(db, R"sql(
            SELECT label.*, thread_label.thread_id FROM label
            JOIN thread_label ON thread_label.account_id = label.account_id AND thread_label.label_id = label.id
        )sql");
    });
    EXPECT_EQ(labels, std::vector<MailLabel>{Samples<MailLabel>::full()});
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<Account>(db, {"a1"}); }),
              (Account{.id = "a1", .email = "ann@example.com", .syncState = SyncState::idle}));
}

}  // namespace
}  // namespace velmo
