#include "core/store/attachment.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/message_body.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

class AttachmentTest : public StoreFixture {};

TEST_F(AttachmentTest, FetchesAMessagesAttachmentsById) {
    const Attachment b{.accountID = "a1", .messageID = "m1", .attachmentID = "b", .size = 0};
    const Attachment a{.accountID = "a1", .messageID = "m1", .attachmentID = "a", .filename = "x.pdf", .size = 12};
    const Attachment other{.accountID = "a1", .messageID = "m2", .attachmentID = "a"};
    write([&](Connection& db) {
        for (const auto& attachment : {b, a, other}) MailRecords::insert(db, attachment);
    });
    EXPECT_EQ(read([](Connection& db) { return Attachment::fetchAll(db, "a1", "m1"); }), (std::vector<Attachment>{a, b}));
    EXPECT_EQ(read([](Connection& db) { return Attachment::fetchAll(db, "a2", "m1"); }), std::vector<Attachment>{});
}

TEST_F(AttachmentTest, FetchesAMessagesBody) {
    const MessageBody body{.accountID = "a1", .messageID = "m1", .text = "Hello"};
    write([&](Connection& db) { MailRecords::insert(db, body); });
    EXPECT_EQ(read([](Connection& db) { return MessageBody::fetchOne(db, "a1", "m1"); }), body);
    EXPECT_EQ(read([](Connection& db) { return MessageBody::fetchOne(db, "a1", "m2"); }), std::nullopt);
}

}  // namespace
}  // namespace velmo
