/*
 * Stores messages, bodies and attachments for one account and compares what readThreadDetail gives
 * back with a detail written out by hand. The fixture's helpers write the rows and read a thread
 * with fixed account and label ids, so each test states only what matters to it. Rows of a second
 * thread are stored beside the first where a missing thread condition would otherwise go
 * unnoticed.
 */
#include "ui/sources/store_thread_detail.hpp"

#include <gtest/gtest.h>

#include "core/store/attachment.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/message.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

class StoreThreadDetailTest : public StoreFixture {
protected:
    void SetUp() override { addAccount("a", "ann@example.com"); }

    void storeDetailMessages(const std::vector<Message>& messages) {
        write([&messages](Connection& db) {
            for (const auto& message : messages) MailRecords::insert(db, message);
        });
    }
    void storeDetailAttachments(const std::vector<Attachment>& attachments) {
        write([&attachments](Connection& db) {
            for (const auto& attachment : attachments) MailRecords::insert(db, attachment);
        });
    }
    // Reads with "UNREAD" as the unread label, so a message is unread here only when its labelIDs
    // hold exactly that text.
    std::optional<ThreadDetail> readDetail(const std::string& threadID) {
        return read([&](Connection& db) { return readThreadDetail(db, "a", threadID, "UNREAD"); });
    }
};

// Sets just the keys and the date, in milliseconds; the sender, recipients, labels and headers
// stay at their defaults until a test fills them.
Message detailMessage(std::string id, std::string threadID, std::int64_t date) {
    return Message{.accountID = "a", .id = std::move(id), .threadID = std::move(threadID), .date = Timestamp{date}};
}

TEST_F(StoreThreadDetailTest, ThreadWithoutStoredMessagesIsAbsent) {
    // The table is not empty, so the absent result must come from the thread condition.
    storeDetailMessages({detailMessage("x1", "other", 1000)});
    EXPECT_EQ(readDetail("t1"), std::nullopt);
}

TEST_F(StoreThreadDetailTest, SummariesBodiesAndReceiptRequestsComeFromTheStoredRows) {
    auto fromBob = detailMessage("m1", "t1", 1000);
    fromBob.from = MailAddress{.name = "Bob", .email = "bob@example.com"};
    fromBob.to = {MailAddress{.name = std::nullopt, .email = "ann@example.com"}};
    fromBob.cc = {MailAddress{.name = "Cy", .email = "cy@example.com"}};
    fromBob.labelIDs = {"INBOX", "UNREAD"};
    fromBob.headers = {{"Disposition-Notification-To", "bob@example.com"},
                       {"List-Unsubscribe", "<mailto:u@x>"},
                       {"Authentication-Results", "mx.google.com; dkim=pass header.i=@example.com"}};
    fromBob.bodyState = BodyState::loaded;
    auto fromAnn = detailMessage("m2", "t1", 2000);
    fromAnn.from = MailAddress{.name = std::nullopt, .email = "Ann@Example.COM"};
    fromAnn.to = {MailAddress{.name = std::nullopt, .email = "bob@example.com"}};
    // Signed, but by another domain than the one the From address names.
    fromAnn.headers = {{"pReCeDeNcE", ""},
                       {"Disposition-Notification-To", "ann@example.com"},
                       {"Authentication-Results", "mx.google.com; dkim=pass header.i=@mailer.example"}};
    fromAnn.labelIDs = {"SENT"};
    fromAnn.bodyState = BodyState::failed;
    // Has no From, labels or headers, so its summary is expected to hold nothing beyond its id and
    // date.
    auto noSender = detailMessage("m3", "t1", 3000);
    // Inserted newest first, with a row of another thread, so the expected order m1, m2, m3 has to
    // come from the dates 1000, 2000 and 3000.
    storeDetailMessages({noSender, fromAnn, fromBob, detailMessage("x1", "other", 500)});
    write([](Connection& db) {
        // The rows cover a body with html only, one with text only and one of the other thread; m2
        // gets none.
        db.execute("INSERT INTO message_body (account_id, message_id, html, text) VALUES "
                   "('a', 'm1', '<p>Hi</p>', NULL), ('a', 'm3', NULL, 'plain'), ('a', 'x1', 'elsewhere', NULL)");
    });

    // Fields not named below keep their defaults, and the comparison covers them too: an
    // unexpected flag fails the test as surely as a missing one.
    ThreadDetail expected;
    expected.id = ThreadID{"a", "t1"};
    expected.messages = {
        MessageSummary{.id = "m1",
                       .from = Participant{"Bob", "bob@example.com"},
                       .to = {Participant{"", "ann@example.com"}},
                       .cc = {Participant{"Cy", "cy@example.com"}},
                       .date = std::chrono::system_clock::time_point(std::chrono::seconds(1)),
                       .isUnread = true,
                       .hasListUnsubscribe = true,
                       .bodyState = BodyState::loaded,
                       .asksForReadReceipt = true,
                       .isSignedBySender = true},
        // The own address differs only in letter case; the user's own request asks nothing.
        MessageSummary{.id = "m2",
                       .from = Participant{"", "Ann@Example.COM"},
                       .to = {Participant{"", "bob@example.com"}},
                       .date = std::chrono::system_clock::time_point(std::chrono::seconds(2)),
                       .isFromMe = true,
                       .precedence = "",
                       .bodyState = BodyState::failed},
        MessageSummary{.id = "m3", .date = std::chrono::system_clock::time_point(std::chrono::seconds(3))},
    };
    // m2 has no entry because no body row was stored for it, and x1 is left out as part of another
    // thread.
    expected.bodies = {{"m1", MessageContent{"<p>Hi</p>", std::nullopt}}, {"m3", MessageContent{std::nullopt, "plain"}}};
    EXPECT_EQ(readDetail("t1"), expected);

    // Once the address is no longer the account's, its mail is not the user's, and its receipt
    // request is open like anyone's.
    write([](Connection& db) { db.execute("UPDATE account SET email = 'ann@example.org' WHERE id = 'a'"); });
    // Index 1 is m2, the message from Ann. Its other fields, and the other two messages, are
    // expected unchanged.
    expected.messages[1].isFromMe = false;
    expected.messages[1].asksForReadReceipt = true;
    EXPECT_EQ(readDetail("t1"), expected);
}

TEST_F(StoreThreadDetailTest, TheUsersNamelessOwnMailTakesTheNameTheThreadGivesTheirAddress) {
    auto original = detailMessage("m1", "t1", 1000);
    original.from = MailAddress{.name = "Bob", .email = "bob@example.com"};
    // The only place that names Ann's address, and a To header, so the name can come only from the
    // pass over recipients.
    original.to = {MailAddress{.name = "Ann Lee", .email = "ann@example.com"}};
    auto forward = detailMessage("m2", "t1", 2000);
    // Written with a capital A: the lookup must ignore case, yet the expected sender keeps this
    // spelling.
    forward.from = MailAddress{.name = std::nullopt, .email = "Ann@example.com"};
    forward.to = {MailAddress{.name = std::nullopt, .email = "cy@example.com"}};
    auto stranger = detailMessage("m3", "t1", 3000);
    stranger.from = MailAddress{.name = std::nullopt, .email = "cy@example.com"};
    storeDetailMessages({original, forward, stranger});

    const auto detail = readDetail("t1");
    ASSERT_TRUE(detail);
    // Ends the test on a wrong count, before the indexes below could reach past the end.
    ASSERT_EQ(detail->messages.size(), 3u);
    EXPECT_EQ(detail->messages[1].from, (Participant{"Ann Lee", "Ann@example.com"})) << "the user's forward";
    EXPECT_EQ(detail->messages[2].from, (Participant{"", "cy@example.com"})) << "only the user's own mail is named";
    // Recipients are left as they were; naming touches the sender alone.
    EXPECT_EQ(detail->messages[1].to, (std::vector<Participant>{{"", "cy@example.com"}}));
}

TEST_F(StoreThreadDetailTest, AttachmentsFollowTheirMessagesDateThenTheirID) {
    // p and q share the date 2000, so only the attachment id can order their attachments, while r
    // is older than both.
    storeDetailMessages({detailMessage("p", "t1", 2000), detailMessage("q", "t1", 2000), detailMessage("r", "t1", 1000),
                         detailMessage("s", "other", 1500)});
    // Stored in neither date nor id order, so the expected sequence cannot come from insertion.
    storeDetailAttachments({
        Attachment{.accountID = "a", .messageID = "p", .attachmentID = "b"},
        Attachment{.accountID = "a",
                   .messageID = "q",
                   .attachmentID = "a",
                   .filename = "x.pdf",
                   .mimeType = "application/pdf",
                   .size = 10,
                   .contentID = "<c1>",
                   .localPath = "/files/x.pdf"},
        Attachment{.accountID = "a", .messageID = "r", .attachmentID = "z", .filename = "r.txt"},
        Attachment{.accountID = "a", .messageID = "s", .attachmentID = "a"},
    });

    const auto detail = readDetail("t1");
    ASSERT_TRUE(detail);
    // r's attachment leads with date 1000 although its id "z" is the highest. At date 2000, "a" of
    // q comes before "b" of p, though p was stored first. Only q's has a local path and so counts
    // as downloaded, p's missing filename reads as an empty string, and the attachment of s
    // belongs to the other thread.
    const std::vector<AttachmentSummary> expected = {
        AttachmentSummary{.messageID = "r", .attachmentID = "z", .filename = "r.txt"},
        AttachmentSummary{.messageID = "q",
                          .attachmentID = "a",
                          .filename = "x.pdf",
                          .mimeType = "application/pdf",
                          .size = 10,
                          .contentID = "<c1>",
                          .isDownloaded = true},
        AttachmentSummary{.messageID = "p", .attachmentID = "b", .filename = ""},
    };
    EXPECT_EQ(detail->attachments, expected);
}

}  // namespace
}  // namespace velmo
