#include "core/store/message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

Message messageMessage(std::string id, std::int64_t date, std::string threadID = "t1") {
    return Message{.accountID = "a1", .id = std::move(id), .threadID = std::move(threadID), .date = Timestamp{date}};
}

class MessageTest : public StoreFixture {};

TEST_F(MessageTest, ReadsMissingListsAsEmptyAndWritesThemBackAsJSON) {
    write([](Connection& db) {
        db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) VALUES ('a1', 'm1', 't1', 5, "
                   "'loading')");
    });
    Message expected = messageMessage("m1", 5);
    expected.bodyState = BodyState::loading;
    const auto stored = read([](Connection& db) { return Message::fetchOne(db, "a1", "m1"); });
    EXPECT_EQ(stored, expected);

    write([&](Connection& db) { MailRecords::update(db, *stored); });
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchText("SELECT to_addrs || cc_addrs || headers || label_ids || quote(from_addr) FROM "
                                      "message");
              }),
              "[][]{}[]NULL");
}

TEST_F(MessageTest, ReadsAQueryOfTheRequiredColumnsOnly) {
    Message full = messageMessage("m1", 5);
    full.to = {{.name = std::nullopt, .email = "bob@example.com"}};
    full.headers = {{"Subject", "Hi"}};
    full.labelIDs = {"INBOX"};
    write([&](Connection& db) { MailRecords::insert(db, full); });
    EXPECT_EQ(read([](Connection& db) {
                  return MailRecords::fetchAll<Message>(db, "SELECT account_id, id, thread_id, date, body_state FROM message");
              }),
              std::vector<Message>{messageMessage("m1", 5)});
}

TEST_F(MessageTest, FetchesAThreadsMessagesOldestFirst) {
    write([](Connection& db) {
        for (const auto& m : {messageMessage("m3", 30), messageMessage("m1", 10), messageMessage("m2", 20), messageMessage("other", 15, "t2")}) {
            MailRecords::insert(db, m);
        }
    });
    EXPECT_EQ(read([](Connection& db) { return Message::fetchThreadMessages(db, "a1", "t1"); }),
              (std::vector<Message>{messageMessage("m1", 10), messageMessage("m2", 20), messageMessage("m3", 30)}));
    EXPECT_EQ(read([](Connection& db) { return Message::fetchThreadMessages(db, "a2", "t1"); }),
              std::vector<Message>{});
    EXPECT_EQ(read([](Connection& db) { return Message::fetchOne(db, "a1", "other"); }), messageMessage("other", 15, "t2"));
}

TEST(MessageEquality, ComparesHeadersAsAMapAndListsInOrder) {
    Message a = messageMessage("m1", 1), b = messageMessage("m1", 1);
    a.headers = {{"From", "x"}, {"Subject", "y"}};
    b.headers = {{"Subject", "y"}, {"From", "x"}};
    EXPECT_EQ(a, b);
    a.labelIDs = {"INBOX", "UNREAD"};
    b.labelIDs = {"UNREAD", "INBOX"};
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace velmo
