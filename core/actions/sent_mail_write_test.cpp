/*
 * Runs recordSent against a test store and reads the tables back to see what each kind of send
 * changes. The tests share one pattern: queue a row built from sentWritePayload, sometimes with a
 * stored thread, call record, then check the row, the remembered addresses, the follow-up, the
 * stored copy and the thread. The clock is a fixed value passed in, so expected times are exact.
 * The helpers work on account a1 and thread t1 unless told otherwise, and tests that loop over
 * cases clear the pending rows first because they reuse the id s1.
 */
#include "core/actions/sent_mail_write.hpp"
#include "core/sending/send_payload.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/sending/follow_up.hpp"
#include "core/store/attachment.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {
namespace {

constexpr Timestamp kSentWriteNow{1'767'000'000'000};
constexpr std::int64_t kSentWriteMinute = 60'000;
constexpr std::int64_t kSentWriteDay = 86'400'000;

// A plain send from a1 into t1 with no schedule, reminder or attachment; each test adds just what
// it is about. Of the four recipients one is the sender's own address in capitals, so three are
// left to remember.
SendPayload sentWritePayload() {
    SendPayload payload;
    payload.mail.messageID = "<m-1@example.com>";
    payload.mail.from = {"Ann", "ann@example.com"};
    payload.mail.to = {{"Zoe", "Zoe@Example.net"}, {std::nullopt, "ANN@example.com"}};
    payload.mail.cc = {{std::nullopt, "carl@example.org"}};
    payload.mail.bcc = {{std::nullopt, "dee@example.org"}};
    payload.mail.subject = "Lunch";
    payload.mail.text = "Noon?";
    payload.draft = Draft{.id = "d1", .accountID = "a1", .threadID = "t1", .updatedAt = Timestamp{5}};
    return payload;
}

// Holds the shared setup and the helpers that write or read the store. The address of a1 is also
// the sender in sentWritePayload; a2 is there for rows that belong to another account.
class SentMailWriteTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }

    // notBefore and attempts are filled in so a test can see that recording clears the first and
    // leaves the second alone. createdAt can be moved back to age a row.
    void queueRow(const std::string& id, const SendPayload& payload, std::string accountID = "a1",
                  ActionState state = ActionState::queued, Timestamp createdAt = kSentWriteNow) {
        write([&](Connection& db) {
            MailRecords::insert(db, PendingAction{.id = id,
                                                  .accountID = accountID,
                                                  .kind = ActionKind::send,
                                                  .threadID = std::string("t1"),
                                                  .payload = encodeSendPayloadColumn(payload),
                                                  .createdAt = createdAt,
                                                  .notBefore = createdAt,
                                                  .attempts = 1,
                                                  .state = state});
        });
    }
    // The default date lies far before kSentWriteNow, so recording a send moves it forward; the
    // count of 1 stands for a message that has no row of its own.
    void addThread(Timestamp lastDate = Timestamp{1000}) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a1",
                                               .id = "t1",
                                               .subject = "Lunch plans",
                                               .snippet = "old",
                                               .lastDate = lastDate,
                                               .messageCount = 1,
                                               .stack = Stack::low});
        });
    }
    // By default the result names message g1 in thread t1, the ids under which the tests look for
    // the stored copy.
    std::optional<SendPayload> record(const std::string& id, SentMail sent = {"g1", "t1"},
                                      Timestamp now = kSentWriteNow) {
        return write([&](Connection& db) { return recordSent(db, id, sent, ActionLabels::gmail(), now); });
    }
    std::optional<PendingAction> row(const std::string& id) {
        return read([&](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {id}); });
    }
    std::optional<FollowUpRecord> followUp() {
        return read([](Connection& db) { return FollowUpRecord::find(db, "a1", "t1"); });
    }
    // Sorted by address, so the comparison does not depend on the order in which the rows were
    // written.
    std::vector<std::string> writtenTo() {
        return read([](Connection& db) {
            std::vector<std::string> emails;
            db.forEachRow("SELECT email FROM written_to WHERE account_id = 'a1' ORDER BY email", {},
                          [&](const Row& r) { emails.push_back(r.text(0)); });
            return emails;
        });
    }
    // A query without a value gives -1, which no count can equal, so it cannot pass for an empty
    // table.
    std::int64_t count(const std::string& sql) {
        return read([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
};

TEST_F(SentMailWriteTest, FinishesTheRowRemembersRecipientsAndStoresTheMessageInItsThread) {
    addThread();
    SendPayload payload = sentWritePayload();
    payload.mail.inReplyTo = "<p@example.net>";
    payload.mail.references = {"<o@example.net>", "<p@example.net>"};
    // The text holds a blank line, leading spaces, a tab and a signature after "-- ". The snippet
    // expected below, "First line second line", shows the signature dropped and each run of white
    // space reduced to one space, while the body keeps the full plainText().
    payload.mail.text = "First line\n\n  second\tline\n-- \nAnn";
    queueRow("s1", payload);

    const std::optional<SendPayload> result = record("s1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sentAt, kSentWriteNow);

    const PendingAction done = *row("s1");
    EXPECT_EQ(done.state, ActionState::done);
    EXPECT_EQ(done.notBefore, std::nullopt);
    EXPECT_EQ(done.attempts, 1);
    EXPECT_EQ(done.createdAt, kSentWriteNow);
    // Decoding the stored column has to give back exactly what the caller received, sentAt
    // included.
    EXPECT_EQ(decodeSendPayloadColumn(done.payload), result);

    // The sender's own address, in another case, is not remembered; Bcc is.
    EXPECT_EQ(writtenTo(), (std::vector<std::string>{"carl@example.org", "dee@example.org", "zoe@example.net"}));

    const Message message = *read([](Connection& db) { return Message::fetchOne(db, "a1", "g1"); });
    EXPECT_EQ(message.threadID, "t1");
    EXPECT_EQ(message.from, payload.mail.from);
    EXPECT_EQ(message.to, payload.mail.to);
    EXPECT_EQ(message.cc, payload.mail.cc);
    EXPECT_EQ(message.date, kSentWriteNow);
    EXPECT_EQ(message.labelIDs, std::vector<std::string>{"SENT"});
    EXPECT_EQ(message.bodyState, BodyState::loaded);
    EXPECT_EQ(message.headers, (std::map<std::string, std::string>{{"In-Reply-To", "<p@example.net>"},
                                                                   {"Message-ID", "<m-1@example.com>"},
                                                                   {"References", "<o@example.net> <p@example.net>"}}));
    const MessageBody body = *read([](Connection& db) { return MessageBody::fetchOne(db, "a1", "g1"); });
    EXPECT_EQ(body.text, payload.mail.plainText());
    EXPECT_EQ(body.html, std::nullopt);

    // Counts 1 only if every part holds: the sender is searchable, the subject is the thread's
    // "Lunch plans" rather than the mail's "Lunch", and the index row has the rowid of the
    // message.
    EXPECT_EQ(count("SELECT count(*) FROM search_index WHERE search_index MATCH 'sender:Ann' AND message_id = 'g1' "
                    "AND subject = 'Lunch plans' AND rowid = (SELECT rowid FROM message WHERE id = 'g1')"),
              1);

    const MailThread thread = *read([](Connection& db) { return MailThread::fetchOne(db, "a1", "t1"); });
    EXPECT_EQ(thread.messageCount, 2);
    EXPECT_EQ(thread.lastDate, kSentWriteNow);
    EXPECT_EQ(thread.snippet, "First line second line");
    EXPECT_EQ(thread.subject, "Lunch plans");
    // The user's sorting of the thread must survive the update, just as its subject does.
    EXPECT_EQ(thread.stack, Stack::low);
    EXPECT_FALSE(thread.hasAttachment);

    // Recorded again (a retried send found on the server), the message is not stored twice.
    queueRow("s2", payload);
    ASSERT_TRUE(record("s2"));
    // The second result names g1 again, so the copy is skipped before the count is raised and it
    // stays at 2 instead of 3.
    EXPECT_EQ(read([](Connection& db) { return MailThread::fetchOne(db, "a1", "t1"); })->messageCount, 2);
}

TEST_F(SentMailWriteTest, SnippetIsTheFirst200CharactersAndTheThreadDateNeverMovesBack) {
    // The thread already holds a date 5 ms after the send, which must win.
    addThread(Timestamp{kSentWriteNow.milliseconds + 5});
    SendPayload payload = sentWritePayload();
    // 100 letters a, one space for the line break and 99 letters b make up the 200 characters; the
    // other 300 letters b are cut.
    payload.mail.text = std::string(100, 'a') + "\n" + std::string(399, 'b');
    // The path leads to no file. The thread is still marked, because the flag follows the list of
    // attachments and not what is on disk.
    payload.mail.attachments = {{"a.txt", "/nowhere/a.txt"}};
    queueRow("s1", payload);
    ASSERT_TRUE(record("s1"));

    const MailThread thread = *read([](Connection& db) { return MailThread::fetchOne(db, "a1", "t1"); });
    EXPECT_EQ(thread.snippet, std::string(100, 'a') + " " + std::string(99, 'b'));
    EXPECT_EQ(thread.lastDate.milliseconds, kSentWriteNow.milliseconds + 5);
    EXPECT_TRUE(thread.hasAttachment);
}

// A mail sent into a thread stored here (a forward, a reply) is stored as sent, so no fetch brings
// its attachments: its copy lists them itself, as a mail fetched from Gmail would.
TEST_F(SentMailWriteTest, TheCopyInAStoredThreadListsTheAttachmentsItWentWith) {
    addThread();
    const TemporaryDirectory folder;
    const std::filesystem::path plan = folder.file("plan.txt");
    // The unnamed stream is destroyed at the end of this statement, which writes the text out and
    // closes the file before its size is read. The text is 16 characters and a line break, hence
    // the size of 17 below.
    std::ofstream(plan) << "Monday: kick-off\n";
    SendPayload payload = sentWritePayload();
    // The first attachment leaves its type to be resolved, giving text/plain. The second states
    // its type, has a name without an extension and points to a file that was never created, so
    // its row is expected without a size and the send is still recorded.
    payload.mail.attachments = {{"plan.txt", plan.string()},
                                {"Budget 2027", folder.file("gone.pdf").string(), "application/pdf"}};
    queueRow("s1", payload);
    ASSERT_TRUE(record("s1"));

    const std::vector<Attachment> rows = read([](Connection& db) { return Attachment::fetchAll(db, "a1", "g1"); });
    EXPECT_EQ(rows, (std::vector<Attachment>{
                        {.accountID = "a1", .messageID = "g1", .attachmentID = "part-0", .filename = "plan.txt",
                         .mimeType = "text/plain", .size = 17},
                        {.accountID = "a1", .messageID = "g1", .attachmentID = "part-1", .filename = "Budget 2027",
                         .mimeType = "application/pdf"},
                    }));
}

// Each case takes away one thing the copy depends on, or supplies it another way. The copy needs a
// message id, a thread id and a stored thread; the row, the follow-up and the addresses must be
// written in all three cases.
TEST_F(SentMailWriteTest, WithoutAMessageIDOrAThreadRowOnlyTheLocalCopyIsSkipped) {
    struct Case {
        const char* name;
        bool threadRow;
        SentMail sent;
    };
    for (const Case& c : std::vector<Case>{{"no message id", true, {std::nullopt, "t1"}},
                                           {"no thread row", false, {"g1", "t1"}},
                                           {"thread from the row", true, {"g1", std::nullopt}}}) {
        SCOPED_TRACE(c.name);
        write([](Connection& db) { db.execute("DELETE FROM thread; DELETE FROM message; DELETE FROM pending_action"); });
        if (c.threadRow) addThread();
        SendPayload payload = sentWritePayload();
        payload.draft.followUpAt = Timestamp{kSentWriteNow.milliseconds + kSentWriteDay};
        queueRow("s1", payload);
        ASSERT_TRUE(record("s1", c.sent));
        EXPECT_EQ(row("s1")->state, ActionState::done);
        EXPECT_TRUE(followUp());
        // Zoe, Carl and Dee. This table is not cleared between the cases, so a steady 3 also shows
        // that recording the same addresses again adds no rows.
        EXPECT_EQ(count("SELECT count(*) FROM written_to"), 3);
        // Body and index rows have to appear or stay away together with the message row.
        const bool stored = c.threadRow && c.sent.id;
        EXPECT_EQ(count("SELECT count(*) FROM message"), stored ? 1 : 0);
        EXPECT_EQ(count("SELECT count(*) FROM message_body"), stored ? 1 : 0);
        EXPECT_EQ(count("SELECT count(*) FROM search_index"), stored ? 1 : 0);
    }
}

// The thread is stored and a follow-up is asked for, so a normal send with this payload would fill
// all the tables counted below. Only readReceiptFor holds those writes back.
TEST_F(SentMailWriteTest, ReadReceiptOnlyBecomesDone) {
    addThread();
    SendPayload payload = sentWritePayload();
    payload.readReceiptFor = "r1";
    payload.draft.followUpAt = Timestamp{kSentWriteNow.milliseconds + kSentWriteDay};
    queueRow("s1", payload);
    const std::optional<SendPayload> result = record("s1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sentAt, kSentWriteNow);
    EXPECT_EQ(row("s1")->state, ActionState::done);
    EXPECT_EQ(count("SELECT count(*) FROM written_to"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM follow_up"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM message"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM search_index"), 0);
}

// Covers the two early exits: an id with no row, and a row whose payload does not decode.
TEST_F(SentMailWriteTest, MissingRowOrUnreadablePayloadWritesNothing) {
    EXPECT_EQ(record("gone"), std::nullopt);
    write([](Connection& db) {
        // Inserted with plain SQL because queueRow can only store payloads that encode properly.
        // The text is valid JSON, but mail is a number where an object is needed.
        db.execute("INSERT INTO pending_action (id, account_id, kind, thread_id, payload, created_at, state) "
                   "VALUES ('bad', 'a1', 'send', 't1', '{\"mail\": 3}', 1, 'queued')");
    });
    EXPECT_EQ(record("bad"), std::nullopt);
    // Still queued, so the failed read did not mark the row as done.
    EXPECT_EQ(row("bad")->state, ActionState::queued);
    EXPECT_EQ(count("SELECT count(*) FROM written_to"), 0);
}

// A reminder is chosen relative to the planned time, so a late send shifts it by the same delay.
// The reminder set for s plus three days falls at n plus three days, since the mail left at n. One
// chosen at or before the planned time has no distance to keep and falls a day after sending. An
// immediate send keeps the chosen time, here n + 7.
TEST_F(SentMailWriteTest, FollowUpKeepsItsDistanceFromTheScheduledTime) {
    const std::int64_t n = kSentWriteNow.milliseconds;
    const std::int64_t s = n - 30 * kSentWriteMinute;  // went out half an hour late
    struct Case {
        const char* name;
        std::optional<Timestamp> scheduledFor;
        Timestamp chosen;
        Timestamp expected;
    };
    for (const Case& c : std::vector<Case>{
             {"immediate send", std::nullopt, Timestamp{n + 7}, Timestamp{n + 7}},
             {"after the scheduled time", Timestamp{s}, Timestamp{s + 3 * kSentWriteDay}, Timestamp{n + 3 * kSentWriteDay}},
             {"at the scheduled time", Timestamp{s}, Timestamp{s}, Timestamp{n + kSentWriteDay}},
             {"before the scheduled time", Timestamp{s}, Timestamp{s - 1}, Timestamp{n + kSentWriteDay}}}) {
        SCOPED_TRACE(c.name);
        // The rule is checked on its own first and then through recordSent, so a failure shows
        // whether the calculation or the stored record is wrong.
        EXPECT_EQ(FollowUp::remindAtFor(c.chosen, c.scheduledFor, kSentWriteNow), c.expected);

        // Only the pending row has to go; the follow-up of the case before is replaced by the next
        // one.
        write([](Connection& db) { db.execute("DELETE FROM pending_action"); });
        SendPayload payload = sentWritePayload();
        payload.scheduledFor = c.scheduledFor;
        payload.draft.followUpAt = c.chosen;
        queueRow("s1", payload);
        ASSERT_TRUE(record("s1"));
        EXPECT_EQ(followUp(), (FollowUpRecord{.accountID = "a1",
                                              .threadID = "t1",
                                              .messageID = "<m-1@example.com>",
                                              .sentAt = kSentWriteNow,
                                              .remindAt = c.expected}));
    }
}

// The payload asks for no reminder, so whether the old follow-up stays depends on firedAt alone.
// Its remindAt has long passed in both cases, which shows that a due time by itself does not
// remove it.
TEST_F(SentMailWriteTest, SendWithoutReminderRemovesOnlyAFiredFollowUp) {
    for (const bool fired : {true, false}) {
        SCOPED_TRACE(fired ? "fired" : "waiting");
        write([&](Connection& db) {
            db.execute("DELETE FROM pending_action");
            MailRecords::upsert(db, FollowUpRecord{.accountID = "a1",
                                                   .threadID = "t1",
                                                   .messageID = "<old@example.com>",
                                                   .sentAt = Timestamp{1},
                                                   .remindAt = Timestamp{2},
                                                   .firedAt = fired ? std::optional<Timestamp>(Timestamp{3})
                                                                    : std::nullopt});
        });
        queueRow("s1", sentWritePayload());
        ASSERT_TRUE(record("s1"));
        EXPECT_EQ(followUp().has_value(), !fired);
    }
}

// The rows lie a minute either side of the one-hour limit. Those of a2 show that a send from a1
// clears other accounts as well, and failed61 shows that age alone is not enough: the state must
// be done.
TEST_F(SentMailWriteTest, DoneSendsOlderThanAnHourAreClearedForEveryAccount) {
    const std::int64_t n = kSentWriteNow.milliseconds;
    queueRow("done59", sentWritePayload(), "a2", ActionState::done, Timestamp{n - 59 * kSentWriteMinute});
    queueRow("done61", sentWritePayload(), "a2", ActionState::done, Timestamp{n - 61 * kSentWriteMinute});
    queueRow("failed61", sentWritePayload(), "a1", ActionState::failed, Timestamp{n - 61 * kSentWriteMinute});
    queueRow("s1", sentWritePayload());
    ASSERT_TRUE(record("s1"));
    EXPECT_TRUE(row("done59"));
    EXPECT_FALSE(row("done61"));
    EXPECT_TRUE(row("failed61"));
    // Its createdAt is kSentWriteNow, so the clearing that follows its own change to done leaves
    // it in place.
    EXPECT_TRUE(row("s1"));
}

}  // namespace
}  // namespace velmo
