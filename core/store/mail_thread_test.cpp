#include "core/store/mail_thread.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"

namespace velmo {
namespace {

const MailAddress kMailThreadBob{.name = "Bob", .email = "bob@example.com"};
const MailAddress kMailThreadAnn{.name = std::nullopt, .email = "ann@example.com"};

MailThread mailThreadThread(std::string id, std::int64_t lastDate, std::string accountID = "a1") {
    return MailThread{.accountID = std::move(accountID), .id = std::move(id), .lastDate = Timestamp{lastDate},
                      .messageCount = 1, .stack = Stack::mustSee};
}

class MailThreadTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }
};

TEST(MailThreadParticipants, AreReadFromTheStoredTextAndNeverFail) {
    const struct {
        const char* name;
        std::optional<std::string> text;
        std::vector<MailAddress> expected;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"the text null", "null", {}},
        {"not JSON", "Bob <bob@example.com>", {}},
        {"a single address", R"({"email":"bob@example.com"})", {}},
        {"an empty list", "[]", {}},
        {"a list", R"([{"email":"bob@example.com","name":"Bob"},{"email":"ann@example.com"}])", {kMailThreadBob, kMailThreadAnn}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailThread stored = mailThreadThread("t1", 0);
        stored.participantsJSON = c.text;
        EXPECT_EQ(stored.participants(), c.expected);
        EXPECT_EQ(stored.participantsJSON, c.text);
    }
}

TEST(MailThreadParticipants, SettingThemReplacesTheText) {
    MailThread stored = mailThreadThread("t1", 0);
    stored.setParticipants({});
    EXPECT_EQ(stored.participantsJSON, "[]");
    stored.setParticipants({kMailThreadBob, kMailThreadAnn});
    EXPECT_EQ(stored.participantsJSON, R"([{"email":"bob@example.com","name":"Bob"},{"email":"ann@example.com"}])");

    const MailThread made = MailThread::withParticipants("a1", "t1", std::nullopt, std::nullopt, {kMailThreadBob, kMailThreadAnn}, Timestamp{0}, 1,
                                                         false, false, Stack::mustSee, false, std::nullopt);
    EXPECT_EQ(made, stored);

    // Text that differs only in member order is another value.
    MailThread reordered = stored;
    reordered.participantsJSON = R"([{"name":"Bob","email":"bob@example.com"},{"email":"ann@example.com"}])";
    EXPECT_EQ(reordered.participants(), stored.participants());
    EXPECT_NE(reordered, stored);
}

TEST_F(MailThreadTest, KeepsParticipantTextAsStored) {
    for (const std::optional<std::string>& text : {std::optional<std::string>{}, std::optional<std::string>{"null"},
                                                  std::optional<std::string>{"{broken"}}) {
        SCOPED_TRACE(text.value_or("NULL"));
        MailThread stored = mailThreadThread("t1", 5);
        stored.participantsJSON = text;
        write([&](Connection& db) {
            MailRecords::insert(db, stored);
            const auto read = MailThread::fetchOne(db, "a1", "t1");
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->participantsJSON, text);
            EXPECT_TRUE(read->participants().empty());
            MailRecords::update(db, *read);
            EXPECT_EQ(db.fetchText("SELECT participants FROM thread"), text);
            db.execute("DELETE FROM thread");
        });
    }
}

TEST_F(MailThreadTest, ReadsRowsWithoutTheOptionalColumns) {
    MailThread full = mailThreadThread("t1", 5);
    full.subject = "Hi";
    full.snippet = "Hello";
    full.setParticipants({kMailThreadBob});
    full.historyID = "7";
    write([&](Connection& db) { MailRecords::insert(db, full); });
    const auto threads = read([](Connection& db) {
        return MailRecords::fetchAll<MailThread>(
            db, "SELECT account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment FROM thread");
    });
    EXPECT_EQ(threads, std::vector<MailThread>{mailThreadThread("t1", 5)});
}

TEST_F(MailThreadTest, FetchesTheThreadsOfALabelNewestFirst) {
    write([](Connection& db) {
        const std::pair<const char*, int> threads[] = {{"old", 1}, {"new", 3}, {"middle", 2}, {"unlabelled", 9}};
        for (const auto& [id, date] : threads) {
            MailRecords::insert(db, mailThreadThread(id, date));
            if (std::string(id) != "unlabelled") {
                MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = id, .labelID = "Label_1"});
            }
            MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = id, .labelID = "Label_10"});
        }
        MailRecords::insert(db, mailThreadThread("theirs", 8, "a2"));
        MailRecords::insert(db, ThreadLabel{.accountID = "a2", .threadID = "theirs", .labelID = "Label_1"});
    });
    const auto ids = [](const std::vector<MailThread>& threads) {
        std::vector<std::string> found;
        for (const auto& t : threads) found.push_back(t.id);
        return found;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(ids(read([](Connection& db) { return MailThread::fetchInLabel(db, "a1", "Label_1"); })),
              (V{"new", "middle", "old"}));
    EXPECT_EQ(ids(read([](Connection& db) { return MailThread::fetchInLabel(db, "a1", "Label_1", 2); })),
              (V{"new", "middle"}));
    EXPECT_EQ(ids(read([](Connection& db) { return MailThread::fetchInLabel(db, "a1", "Label_1", 0); })), V{});
    EXPECT_EQ(read([](Connection& db) { return MailThread::fetchInLabel(db, "a1", "Label_1", 1); }),
              std::vector<MailThread>{mailThreadThread("new", 3)});
}

TEST_F(MailThreadTest, FetchesOneByAccountAndId) {
    write([](Connection& db) { MailRecords::insert(db, mailThreadThread("t1", 5)); });
    EXPECT_EQ(read([](Connection& db) { return MailThread::fetchOne(db, "a1", "t1"); }), mailThreadThread("t1", 5));
    EXPECT_EQ(read([](Connection& db) { return MailThread::fetchOne(db, "a2", "t1"); }), std::nullopt);
}

}  // namespace
}  // namespace velmo
