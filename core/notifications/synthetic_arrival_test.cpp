/*
 * Tests the invented arrivals against a fixture store, comparing whole rows where the content
 * matters. The arrive() helper fixes the time and, on request, the UUID text, which makes ids and
 * dates predictable; the other helpers read the tables back. The cases cover the written rows, the
 * token, the calls that write nothing, and the undoing of a call that fails partway.
 */
#include "core/notifications/synthetic_arrival.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

constexpr Timestamp kArrivalNow{1'768'464'900'000};

class SyntheticArrivalTest : public StoreFixture {
protected:
    std::vector<ThreadRef> arrive(std::int64_t count, std::function<std::string()> makeUUID = randomUUID) {
        return blockOn(AsyncRuntime::shared().workers(), SyntheticArrival::arrive(count, store, kArrivalNow, makeUUID));
    }

    // Ids sort as text, which matches the writing order up to nine arrivals; "-10" would come
    // before "-2".
    std::vector<MailThread> threads() {
        return read([](Connection& db) {
            return MailRecords::fetchAll<MailThread>(db, "SELECT * FROM thread ORDER BY account_id, id");
        });
    }

    // The table name is pasted into the SQL, so callers pass plain names. count(*) yields a row
    // even for an empty table, so the result can be dereferenced.
    std::int64_t rows(const std::string& table) {
        return read([&](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM " + table); });
    }

    // It has capitals and more than eight characters, so both the cut and the lowering show in the
    // ids.
    static std::string givenUUID() { return "9F3B2C1A-77D4-4E0B-8A6C-0123456789AB"; }
};

TEST_F(SyntheticArrivalTest, WritesEachArrivalAsAnUnreadMustSeeThreadOfTheFirstAccount) {
    // Added in reverse, so that choosing "a" proves the order of ids counts and not the order of
    // insertion.
    addAccount("b", "bo@example.com");
    addAccount("a", "ann@example.com");

    const auto arrived = arrive(3, givenUUID);

    ASSERT_EQ(arrived, (std::vector<ThreadRef>{{"a", "arrival-9f3b2c1a-1"},
                                               {"a", "arrival-9f3b2c1a-2"},
                                               {"a", "arrival-9f3b2c1a-3"}}));
    std::vector<MailThread> expected;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        const std::string id = "arrival-9f3b2c1a-" + n;
        const MailAddress sender{.name = "Sender " + n, .email = "sender" + n + "@example.com"};
        const Timestamp date{kArrivalNow.milliseconds + i - 1};
        expected.push_back(MailThread::withParticipants("a", id, "Arrival " + n,
                                                        "An invented message that arrived just now.", {sender}, date,
                                                        1, true, true, Stack::mustSee, false, std::nullopt));
        const auto messages = read([&](Connection& db) { return Message::fetchThreadMessages(db, "a", id); });
        EXPECT_EQ(messages, (std::vector<Message>{{.accountID = "a",
                                                   .id = id + "-m1",
                                                   .threadID = id,
                                                   .from = sender,
                                                   .to = {{.name = std::nullopt, .email = "ann@example.com"}},
                                                   .date = date,
                                                   .bodyState = BodyState::none}}));
    }
    EXPECT_EQ(threads(), expected);
    EXPECT_EQ(rows("message"), 3);
    for (const char* untouched : {"thread_label", "message_body", "thread_space", "pending_action"}) {
        EXPECT_EQ(rows(untouched), 0) << untouched;
    }
}

TEST_F(SyntheticArrivalTest, EachCallDrawsAFreshToken) {
    addAccount("a", "ann@example.com");
    const auto first = arrive(1);
    const auto second = arrive(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0].threadID, second[0].threadID);
    for (const auto& id : {first[0].threadID, second[0].threadID}) {
        SCOPED_TRACE(id);
        // Eight characters of prefix, eight of token and two of suffix make 18, so the token
        // starts at offset 8.
        ASSERT_EQ(id.size(), std::string("arrival-01234567-1").size());
        EXPECT_TRUE(id.starts_with("arrival-") && id.ends_with("-1"));
        EXPECT_EQ(id.substr(8, 8).find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_EQ(threads().size(), 2u);
}

TEST_F(SyntheticArrivalTest, WritesNothingForNoCountOrNoAccount) {
    // The store has no account yet, so even a positive count writes nothing; once one is added,
    // the count of 0 is the only reason left.
    EXPECT_TRUE(arrive(2).empty());
    addAccount("a", "ann@example.com");
    EXPECT_TRUE(arrive(0).empty());
    EXPECT_EQ(rows("thread"), 0);
    EXPECT_EQ(rows("message"), 0);
}

TEST_F(SyntheticArrivalTest, AClashOnTheLastInsertLeavesNothingOfTheCall) {
    addAccount("a", "ann@example.com");
    // Takes the id of the third arrival, so two threads and their messages are inserted before the
    // clash and have to be rolled back. Its other fields differ from an arrival's, so an overwrite
    // would show too.
    const MailThread taken = MailThread::withParticipants("a", "arrival-9f3b2c1a-3", "Earlier", std::nullopt, {},
                                                          Timestamp{1}, 1, false, false, Stack::low, false,
                                                          std::nullopt);
    write([&](Connection& db) { MailRecords::insert(db, taken); });

    EXPECT_THROW(arrive(3, givenUUID), SqliteError);
    EXPECT_EQ(threads(), std::vector<MailThread>{taken});
    EXPECT_EQ(rows("message"), 0);
}

}  // namespace
}  // namespace velmo
