/*
 * Runs the body-related calls of SyncWriter against a database and checks the rows they leave:
 * stored bodies, attachment rows, full-text rows, body states and the thread's attachment flag.
 * The fixture first writes one thread of two messages through the writer itself, so the tests
 * start from rows made the way a sync makes them. Each later step makes a new writer inside its
 * own write and reads the outcome only after that writer is gone, since full-text rows may be held
 * until then. The flag is worked out by a separate call after the bodies are stored.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/queries/stacking_fixture.hpp"
#include "core/store/attachment.hpp"
#include "core/store/message_body.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/stored_body.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using ::testing::ElementsAre;

RemoteMessage bodyTestMessage(std::string id, std::int64_t date, bool attachmentHint = false) {
    return RemoteMessage{.id = std::move(id),
                         .threadID = "t1",
                         .labelIDs = {"INBOX"},
                         .date = Timestamp{date},
                         .from = MailAddress{.name = "Ann Lee", .email = "ann@corp.example"},
                         .to = {MailAddress{.name = std::nullopt, .email = "me@example.com"}},
                         .subject = "Quarterly plan",
                         .attachmentHint = attachmentHint};
}

// The first two arguments decide the id the attachment row gets: the remote id if present, else
// "part-" with the part id, else "part-" with the position in the list. File name, type and size
// are fixed, so expected rows differ only in ids, content id and path.
ParsedAttachment syncWriterBodiesPart(std::optional<std::string> remoteID, std::optional<std::string> partID, bool isInline,
                      std::optional<std::string> contentID = std::nullopt) {
    return ParsedAttachment{.partID = std::move(partID),
                            .filename = "file",
                            .mimeType = "image/png",
                            .size = 42,
                            .contentID = std::move(contentID),
                            .isInline = isInline,
                            .remoteID = std::move(remoteID)};
}

class BodyStorageTest : public StackingFixture {
protected:
    // Both messages start without a loaded body, and the hint on m1 alone is enough to flag the
    // whole thread.
    void SetUp() override {
        StackingFixture::SetUp();
        write([](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, "a1", kMe, MailboxTraits::gmail());
            writer.writeThread(RemoteThread{.id = "t1",
                                            .historyID = "5",
                                            .messages = {bodyTestMessage("m1", 100, true), bodyTestMessage("m2", 200)},
                                            .isComplete = true});
        });
    }
    // The writer is a local of the inner lambda, so it is destroyed, and writes its held full-text
    // rows, before that lambda returns to write(). The body's result is taken before that, and a
    // body returning nothing works too.
    template <class Body>
    auto batch(Body body) {
        return write([&](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, "a1", kMe, MailboxTraits::gmail());
            return body(writer);
        });
    }
    std::optional<std::string> store(const StoredBody& stored) {
        return batch([&](SyncWriter& writer) { return writer.storeBody(stored); });
    }
    std::optional<std::string> text(const std::string& sql) {
        return read([&](Connection& db) { return db.fetchText(sql); });
    }
    // A message without a row gives "(no row)", so a wrong id shows up as a failed comparison.
    std::string bodyState(const std::string& messageID) {
        return text("SELECT body_state FROM message WHERE id = '" + messageID + "'").value_or("(no row)");
    }
    // The column filter keeps words of the subject or sender from counting. The word goes into the
    // query unquoted, so pass plain words only.
    std::int64_t matches(const std::string& word) {
        return count("SELECT count(*) FROM search_index WHERE search_index MATCH 'body:" + word + "'");
    }
    std::vector<Attachment> attachments(const std::string& messageID) {
        return read([&](Connection& db) { return Attachment::fetchAll(db, "a1", messageID); });
    }
    bool threadHasAttachment() { return thread("a1", "t1").value().hasAttachment; }
};

TEST_F(BodyStorageTest, StoresTheBodyItsAttachmentsAndItsSearchRow) {
    StoredBody stored{.messageID = "m1", .subject = "Plan for the quarter"};
    stored.body.text = "The budget spreadsheet is attached";
    stored.body.html = "<p>The budget spreadsheet is attached</p>";
    stored.body.attachments = {syncWriterBodiesPart("ANGjdJ", "1", false),                       // Gmail's id wins
                               syncWriterBodiesPart(std::nullopt, "1.2", true, "logo"),           // inline: keeps its content id
                               syncWriterBodiesPart(std::nullopt, std::nullopt, false, "chart")};  // no part id: its position
    // Paths are keyed by the attachment's zero-based position in the list, not by its id. Position
    // 2 has none, so its row is expected without a path.
    stored.paths = {{0, "/files/m1/report.pdf"}, {1, "/files/m1/logo.png"}};

    EXPECT_EQ(store(stored), "t1");

    EXPECT_EQ(read([](Connection& db) { return MessageBody::fetchOne(db, "a1", "m1"); }),
              (MessageBody{"a1", "m1", "<p>The budget spreadsheet is attached</p>", "The budget spreadsheet is attached"}));
    // The third part is at position 2, hence "part-2". It was given the content id "chart" but is
    // not inline, so its row keeps none.
    EXPECT_THAT(attachments("m1"),
                ElementsAre(Attachment{"a1", "m1", "ANGjdJ", "file", "image/png", 42, std::nullopt, "/files/m1/report.pdf"},
                            Attachment{"a1", "m1", "part-1.2", "file", "image/png", 42, "logo", "/files/m1/logo.png"},
                            Attachment{"a1", "m1", "part-2", "file", "image/png", 42, std::nullopt, std::nullopt}));
    EXPECT_EQ(bodyState("m1"), "loaded");
    EXPECT_EQ(bodyState("m2"), "none");
    // In SQL, joining with a null gives null, so this comparison also fails if one of the five
    // columns was left unset.
    EXPECT_EQ(text("SELECT subject || '|' || sender || '|' || body || '|' || account_id || '|' || thread_id FROM "
                   "search_index WHERE message_id = 'm1'"),
              "Plan for the quarter|Ann Lee ann@corp.example|The budget spreadsheet is attached|a1|t1");
    EXPECT_EQ(matches("spreadsheet"), 1);
}

TEST_F(BodyStorageTest, StoringAgainReplacesTheBodyAndItsOneSearchRow) {
    StoredBody first{.messageID = "m1", .subject = "First subject"};
    first.body.text = "alpha words";
    first.body.html = "<p>alpha words</p>";
    first.body.attachments = {syncWriterBodiesPart("A1", "1", false), syncWriterBodiesPart("A2", "2", false)};
    store(first);

    StoredBody second{.messageID = "m1"};
    second.body.text = "bravo words";
    second.body.attachments = {syncWriterBodiesPart("B1", "1", false)};
    store(second);

    // The second body has no HTML, and the first one's must not survive: storing replaces the
    // whole body instead of merging it.
    EXPECT_EQ(read([](Connection& db) { return MessageBody::fetchOne(db, "a1", "m1"); }),
              (MessageBody{"a1", "m1", std::nullopt, "bravo words"}));
    EXPECT_THAT(attachments("m1"), ElementsAre(::testing::Field(&Attachment::attachmentID, "B1")));
    EXPECT_EQ(count("SELECT count(*) FROM search_index WHERE message_id = 'm1'"), 1);
    EXPECT_EQ(matches("alpha"), 0);
    EXPECT_EQ(matches("bravo"), 1);
    EXPECT_EQ(text("SELECT subject FROM search_index WHERE message_id = 'm1'"), "Quarterly plan")
        << "without a subject of its own, the thread's";

    // HTML is never indexed: a body without plain text leaves the indexed body empty.
    StoredBody htmlOnly{.messageID = "m1"};
    htmlOnly.body.html = "<p>charlie words</p>";
    store(htmlOnly);
    // The row itself stays, so the message can still be found by its other columns.
    EXPECT_EQ(count("SELECT count(*) FROM search_index WHERE message_id = 'm1' AND body IS NULL"), 1);
    EXPECT_EQ(matches("charlie"), 0);
}

TEST_F(BodyStorageTest, ABodyForAMessageNotStoredWritesNothing) {
    StoredBody stranger{.messageID = "gone"};
    stranger.body.text = "orphan";
    stranger.body.attachments = {syncWriterBodiesPart("X", "1", false)};
    // The fixture's messages already have full-text rows, so the count is compared with this
    // starting value, not with zero.
    const auto searchRows = count("SELECT count(*) FROM search_index");

    EXPECT_EQ(store(stranger), std::nullopt);
    EXPECT_EQ(count("SELECT count(*) FROM message_body"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM attachment"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM search_index"), searchRows);
}

TEST_F(BodyStorageTest, MarkingNeverTakesALoadedBodyBack) {
    // A body with no text, HTML or attachments still counts as loaded.
    store(StoredBody{.messageID = "m1"});
    const struct {
        BodyState state;
        const char* m1;
        const char* m2;
    } steps[] = {{BodyState::loading, "loaded", "loading"},
                 {BodyState::failed, "loaded", "failed"},
                 {BodyState::none, "loaded", "none"}};
    // The steps build on each other: m2 goes from loading to failed and back to none, while m1
    // stays loaded throughout. The id "unknown" has no row and must not disturb the other two.
    for (const auto& step : steps) {
        SCOPED_TRACE(rawValue(step.state));
        batch([&](SyncWriter& writer) { writer.markBodies({"m1", "m2", "unknown"}, step.state); });
        EXPECT_EQ(bodyState("m1"), step.m1);
        EXPECT_EQ(bodyState("m2"), step.m2);
    }
}

// m1 came with Gmail's attachment hint, so the thread starts flagged.
TEST_F(BodyStorageTest, TheAttachmentFlagFollowsStoredAttachmentsOnceAllBodiesAreLoaded) {
    ASSERT_TRUE(threadHasAttachment());
    const auto storeAndRefresh = [&](const StoredBody& stored) {
        batch([&](SyncWriter& writer) {
            const std::optional<std::string> threadID = writer.storeBody(stored);
            // Dereferencing is fine only because the callers here store bodies for m1 and m2,
            // which the fixture wrote; an unknown message would give no thread id.
            writer.refreshAttachmentFlag(*threadID);
        });
    };
    StoredBody inlineOnly{.messageID = "m1"};
    inlineOnly.body.attachments = {syncWriterBodiesPart(std::nullopt, "2", true, "logo")};

    storeAndRefresh(inlineOnly);
    EXPECT_TRUE(threadHasAttachment()) << "m2 is not loaded yet and may hold what the hint saw";
    storeAndRefresh(StoredBody{.messageID = "m2"});
    EXPECT_FALSE(threadHasAttachment()) << "every body is loaded and none holds a real attachment";

    // The same part not marked inline is a real attachment, content id or not.
    StoredBody notInline{.messageID = "m1"};
    notInline.body.attachments = {syncWriterBodiesPart(std::nullopt, "2", false, "logo")};
    storeAndRefresh(notInline);
    EXPECT_TRUE(threadHasAttachment());
    // The content id is kept only for inline parts, so this row no longer looks like an inline
    // image and counts for the flag.
    EXPECT_EQ(attachments("m1").at(0).contentID, std::nullopt);
}

TEST_F(BodyStorageTest, ARealAttachmentSetsTheFlagBeforeEveryBodyIsLoaded) {
    // Clears the flag that m1's hint had set; otherwise the last check would pass even if stored
    // attachments never raised it.
    write([](Connection& db) { db.execute("UPDATE thread SET has_attachment = 0"); });
    const auto refresh = [&] { batch([](SyncWriter& writer) { writer.refreshAttachmentFlag("t1"); }); };

    StoredBody withInline{.messageID = "m2"};
    withInline.body.attachments = {syncWriterBodiesPart(std::nullopt, "2", true, "logo")};
    store(withInline);
    refresh();
    EXPECT_FALSE(threadHasAttachment()) << "an inline image alone, m1 not loaded: the flag stays as it was";

    StoredBody withFile{.messageID = "m2"};
    // Replaces the inline image of m2 with a real file. With m1 still not loaded, the flag can
    // only be raised, and this one row is enough to do it.
    withFile.body.attachments = {syncWriterBodiesPart("F", "2", false)};
    store(withFile);
    refresh();
    EXPECT_TRUE(threadHasAttachment());
}

}  // namespace
}  // namespace velmo
