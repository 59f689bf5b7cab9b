/*
 * Runs the send-again operations against a stored thread in which messages sent by the user,
 * received ones and one with a misleading From header are mixed. SetUp() writes the thread t1 for
 * each test, and filled() and carried() run one operation on it and hand back the result. Whole
 * drafts are compared, so a field that should have stayed is checked along with those that change.
 * The last test needs no store and covers how a body's text is chosen.
 */
#include "core/sending/send_again.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/sending/parent_mail.hpp"
#include "core/store/attachment.hpp"
#include "core/store/draft.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

const MailAddress kSendAgainZoe{"Zoe", "zoe@example.net"};
const MailAddress kSendAgainCarl{std::nullopt, "Carl@Example.org"};
const MailAddress kSendAgainYan{"Yan", "yan@example.org"};

// Nearly every field has a value, so both kinds of mistake show: thread, In-Reply-To, To, subject,
// text and kind must be replaced, while Bcc, attachments, time, sending address and read-receipt
// flag must survive.
Draft sendAgainStartingDraft() {
    return Draft{.id = "d1",
                 .accountID = "a1",
                 .threadID = "old-thread",
                 .inReplyTo = "<old@example.com>",
                 .to = {kSendAgainYan},
                 .bcc = {{std::nullopt, "boss@example.com"}},
                 .subject = "Re: something",
                 .bodyText = "typed",
                 .attachments = {"/drafts/d1/a.txt"},
                 .updatedAt = Timestamp{5},
                 .kind = DraftKind::reply,
                 .fromEmail = "me@example.com",
                 .requestsReadReceipt = true};
}

// In t1 just m1 and m3 carry the sent label. The later m4 and m5 do not, so the newest message of
// the thread and the newest one sent by the user differ.
class SendAgainTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "me@example.com");
        write([](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = "a1", .id = "t1", .subject = "Lunch plans",
                                               .lastDate = Timestamp{5000}, .messageCount = 5});
            // Sent through an address that is not the account's own: known by its label alone.
            MailRecords::insert(db, Message{.accountID = "a1", .id = "m1", .threadID = "t1",
                                            .from = MailAddress{"Me", "alias@example.com"}, .to = {kSendAgainZoe},
                                            .cc = {kSendAgainCarl}, .date = Timestamp{1000}, .labelIDs = {"SENT"}});
            MailRecords::insert(db, Message{.accountID = "a1", .id = "m2", .threadID = "t1", .from = kSendAgainZoe,
                                            .to = {{std::nullopt, "me@example.com"}}, .date = Timestamp{2000}});
            // The newest sent message, and so the source whenever no usable one is named. Its
            // label decides that; the upper-case From plays no part.
            MailRecords::insert(db, Message{.accountID = "a1", .id = "m3", .threadID = "t1",
                                            .from = MailAddress{std::nullopt, "ME@example.com"},
                                            .to = {kSendAgainZoe, kSendAgainYan}, .date = Timestamp{3000},
                                            .labelIDs = {"SENT"}});
            MailRecords::insert(db, Message{.accountID = "a1", .id = "m4", .threadID = "t1", .from = kSendAgainYan,
                                            .date = Timestamp{4000}});
            // Received, with the user's address written into its From header: not the user's mail.
            MailRecords::insert(db, Message{.accountID = "a1", .id = "m5", .threadID = "t1",
                                            .from = MailAddress{"Me", "me@example.com"}, .to = {kSendAgainYan},
                                            .date = Timestamp{5000}, .labelIDs = {"INBOX"}});
            // The line breaks around this text must reach the draft, as the source's text is
            // copied without trimming.
            MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = "m1", .text = "\nSee you at noon\n"});
            // The text part is white space alone, so the body has to come from the HTML.
            MailRecords::insert(db, MessageBody{.accountID = "a1", .messageID = "m3", .html = "<p>Hello</p>",
                                                .text = " \n"});
            // Captures `db` by reference, so it may be used only inside this write.
            const auto attach = [&db](std::string messageID, std::string id, std::optional<std::string> filename,
                                      std::optional<std::string> contentID, std::optional<std::string> localPath) {
                MailRecords::insert(db, Attachment{.accountID = "a1", .messageID = std::move(messageID),
                                                   .attachmentID = std::move(id), .filename = std::move(filename),
                                                   .contentID = std::move(contentID),
                                                   .localPath = std::move(localPath)});
            };
            // Never downloaded, which leaves m1 with no file to carry over.
            attach("m1", "1", "never.pdf", std::nullopt, std::nullopt);
            // Downloaded, but its content id makes it an inline part, so it is left out.
            attach("m3", "1", "logo.png", "<logo>", "/files/m3/logo.png");
            // The stored name and the name on disk differ, which shows that the stored one wins.
            attach("m3", "2", "report.pdf", std::nullopt, "/files/m3/2/report-download.pdf");
            attach("m3", "3", "later.zip", std::nullopt, std::nullopt);
            // An empty name, unlike an absent one, still fills the optional; it too must fall back
            // to the path's last part.
            attach("m3", "4", "", std::nullopt, "/files/m3/4/notes.txt");
        });
    }

    // Gives the filled draft, or nothing when fill() returns false. Both returns spell out the
    // optional because a lambda with a deduced return type needs the same type at each return.
    std::optional<Draft> filled(const std::string& threadID, const std::optional<std::string>& messageID) {
        return read([&](Connection& db) {
            Draft draft = sendAgainStartingDraft();
            if (!SendAgain::fill(draft, db, "a1", threadID, messageID)) return std::optional<Draft>();
            return std::optional<Draft>(draft);
        });
    }
    std::vector<SendAgain::CarriedFile> carried(const std::string& threadID,
                                                const std::optional<std::string>& messageID) {
        return read([&](Connection& db) {
            return SendAgain::attachments(db, "a1", threadID, messageID);
        });
    }
};

TEST_F(SendAgainTest, FillsANewMailOutsideTheThreadFromTheChosenSentMessage) {
    Draft fromNewest = sendAgainStartingDraft();
    fromNewest.kind = DraftKind::new_;
    fromNewest.threadID.reset();
    fromNewest.inReplyTo.reset();
    fromNewest.to = {kSendAgainZoe, kSendAgainYan};
    fromNewest.cc = {};
    fromNewest.subject = "Lunch plans";
    fromNewest.bodyText = "Hello";  // the text part is blank: the HTML made plain
    // Starts from the other expected draft, so the two differ only in To, Cc and text; the subject
    // belongs to the thread and is the same for both.
    Draft fromFirst = fromNewest;
    fromFirst.to = {kSendAgainZoe};
    fromFirst.cc = {kSendAgainCarl};
    fromFirst.bodyText = "\nSee you at noon\n";

    // Naming m1 picks it although m3 is newer. The other three names, two received messages and an
    // id the thread does not hold, all end at m3, the same as naming none.
    const std::vector<std::pair<std::optional<std::string>, Draft>> cases = {
        {std::nullopt, fromNewest},
        {"m1", fromFirst},
        {"m2", fromNewest},  // named but not the user's: the newest sent one instead
        {"m5", fromNewest},  // named, forged From the user
        {"m9", fromNewest},
    };
    for (const auto& c : cases) EXPECT_EQ(filled("t1", c.first), c.second) << c.first.value_or("no message named");
}

TEST_F(SendAgainTest, AThreadWithoutMailOfTheUserHasNoSource) {
    write([](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "r1", .threadID = "t2", .from = kSendAgainZoe,
                                        .date = Timestamp{1000}});
        // Anyone can write the user's address into a From header.
        MailRecords::insert(db, Message{.accountID = "a1", .id = "r2", .threadID = "t2",
                                        .from = MailAddress{"Me", "me@example.com"}, .date = Timestamp{2000},
                                        .labelIDs = {"INBOX"}});
    });
    // The list holds string literals, so each one is converted to a new string for its round.
    // "missing" names a thread that was never stored, which must act like one without sent mail.
    for (const std::string threadID : {"t2", "missing"}) {
        for (const std::optional<std::string>& named : {std::optional<std::string>("r2"), std::optional<std::string>()}) {
            read([&](Connection& db) {
                Draft draft = sendAgainStartingDraft();
                EXPECT_FALSE(SendAgain::fill(draft, db, "a1", threadID, named)) << threadID;
                // A refused fill must leave the draft exactly as it began, not partly cleared.
                EXPECT_EQ(draft, sendAgainStartingDraft());
            });
        }
        EXPECT_EQ(carried(threadID, std::nullopt), std::vector<SendAgain::CarriedFile>{}) << threadID;
    }
}

// Of m3's four attachments, 1 is inline and 3 was not downloaded, which leaves 2 and 4 in the
// order of their ids. File 4 has an empty name and takes "notes.txt" from its path.
TEST_F(SendAgainTest, CarriesOverOnlyDownloadedFilesThatAreNotInline) {
    const std::vector<SendAgain::CarriedFile> fromNewest{{"/files/m3/2/report-download.pdf", "report.pdf"},
                                                         {"/files/m3/4/notes.txt", "notes.txt"}};
    EXPECT_EQ(carried("t1", std::nullopt), fromNewest);
    EXPECT_EQ(carried("t1", "m1"), std::vector<SendAgain::CarriedFile>{});
}

TEST_F(SendAgainTest, ASubjectlessThreadGivesAnEmptySubjectAndABodilessSourceAnEmptyText) {
    // Adds a sent message without a MailThread or a MessageBody of its own.
    write([](Connection& db) {
        MailRecords::insert(db, Message{.accountID = "a1", .id = "s1", .threadID = "t3",
                                        .from = MailAddress{std::nullopt, "me@example.com"}, .date = Timestamp{1000},
                                        .labelIDs = {"SENT"}});
    });
    const std::optional<Draft> draft = filled("t3", std::nullopt);
    // Must be an ASSERT: the lines below dereference the draft, which is undefined when it is
    // empty.
    ASSERT_TRUE(draft);
    // Compared with a present but empty string, so a subject left absent would fail here.
    EXPECT_EQ(draft->subject, std::optional<std::string>(""));
    EXPECT_EQ(draft->bodyText, std::optional<std::string>(""));
}

// Text with any content wins and keeps its outer white space. Blank text gives way to HTML, whose
// two paragraphs come out with an empty line between them; with no HTML to use, the blank " \n" is
// returned as it is.
TEST(StoredBodyText, TakesTheTextUnlessBlankThenTheHTMLMadePlain) {
    // Builds a body that exists; the first row passes no body at all, and both that and a body
    // with neither part must give an empty string.
    const auto body = [](std::optional<std::string> html, std::optional<std::string> text) {
        return std::optional<MessageBody>(MessageBody{.html = std::move(html), .text = std::move(text)});
    };
    const std::vector<std::pair<std::optional<MessageBody>, std::string>> cases = {
        {std::nullopt, ""},
        {body("<p>Ignored</p>", " Kept as written \n"), " Kept as written \n"},
        {body("<p>One</p><p>Two</p>", "\t\n"), "One\n\nTwo"},
        {body(std::nullopt, " \n"), " \n"},
        {body("<b>Only</b>", std::nullopt), "Only"},
        {body(std::nullopt, std::nullopt), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(storedBodyText(c.first), c.second) << c.second;
}

}  // namespace
}  // namespace velmo
