#include "core/store/snooze_record.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

SnoozeRecord snoozeRow(std::string accountID, std::string threadID, std::int64_t wakeAt,
                       std::optional<std::vector<std::string>> restore = std::nullopt) {
    return SnoozeRecord{.accountID = std::move(accountID),
                        .threadID = std::move(threadID),
                        .wakeAt = Timestamp{wakeAt},
                        .restoreLabelIDs = std::move(restore)};
}

std::vector<std::string> snoozedThreads(const std::vector<SnoozeRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record.accountID + "/" + record.threadID);
    return ids;
}

class SnoozeRecordTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }
    void save(const std::vector<SnoozeRecord>& records) {
        write([&](Connection& db) {
            for (const auto& record : records) MailRecords::insert(db, record);
        });
    }
};

TEST_F(SnoozeRecordTest, DueIsInclusiveAndSpansAccountsEarliestFirst) {
    save({snoozeRow("a1", "t30", 30), snoozeRow("a2", "t10", 10), snoozeRow("a1", "t20", 20)});
    const struct {
        const char* name;
        std::int64_t at;
        std::vector<std::string> expected;
    } cases[] = {
        {"before every wake", 9, {}},
        {"exactly at the first wake", 10, {"a2/t10"}},
        {"one millisecond before the second", 19, {"a2/t10"}},
        {"exactly at the second", 20, {"a2/t10", "a1/t20"}},
        {"after all", 1'000, {"a2/t10", "a1/t20", "a1/t30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snoozedThreads(read([&](Connection& db) { return SnoozeRecord::due(db, Timestamp{c.at}); })),
                  c.expected);
    }
}

TEST_F(SnoozeRecordTest, NextWakeIsTheEarliestOfAnyAccountEvenWhenPast) {
    const auto next = [this] { return read([](Connection& db) { return SnoozeRecord::nextWakeAt(db); }); };
    EXPECT_EQ(next(), std::nullopt);
    save({snoozeRow("a1", "later", 500), snoozeRow("a2", "past", -5)});
    EXPECT_EQ(next(), Timestamp{-5});
}

TEST_F(SnoozeRecordTest, FetchMatchesAccountAndThreadExactly) {
    save({snoozeRow("a1", "T1", 10, std::vector<std::string>{"Label_1"}), snoozeRow("a2", "t1", 20)});
    const auto fetch = [this](const char* account, const char* thread) {
        return read([&](Connection& db) { return SnoozeRecord::fetch(db, account, thread); });
    };
    EXPECT_EQ(fetch("a1", "T1"), snoozeRow("a1", "T1", 10, std::vector<std::string>{"Label_1"}));
    EXPECT_EQ(fetch("a1", "t1"), std::nullopt);
    EXPECT_EQ(fetch("a2", "T1"), std::nullopt);
    EXPECT_EQ(fetch("a2", "t1"), snoozeRow("a2", "t1", 20));
}

TEST_F(SnoozeRecordTest, RestoreLabelsKeepAbsentApartFromEmpty) {
    save({snoozeRow("a1", "none", 1), snoozeRow("a1", "empty", 2, std::vector<std::string>{}),
          snoozeRow("a1", "two", 3, std::vector<std::string>{"INBOX", "Label_7"})});
    const auto column = [this](const char* thread) {
        return read([&](Connection& db) {
            return db.fetchOne(
                "SELECT restore_label_ids FROM snooze WHERE thread_id = :thread", {{":thread", std::string(thread)}},
                [](const Row& row) { return row.optionalText(0).value_or("NULL"); });
        });
    };
    EXPECT_EQ(column("none"), "NULL");
    EXPECT_EQ(column("empty"), "[]");
    EXPECT_EQ(column("two"), R"(["INBOX","Label_7"])");

    const auto all = read([](Connection& db) { return SnoozeRecord::due(db, Timestamp{10}); });
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].restoreLabelIDs, std::nullopt);
    EXPECT_EQ(all[1].restoreLabelIDs, std::vector<std::string>{});
    EXPECT_EQ(all[2].restoreLabelIDs, (std::vector<std::string>{"INBOX", "Label_7"}));
}

TEST_F(SnoozeRecordTest, ASecondRowForAThreadConflictsAndGoesWithItsAccount) {
    save({snoozeRow("a1", "t1", 10)});
    EXPECT_THROW(save({snoozeRow("a1", "t1", 20)}), SqliteError);

    write([](Connection& db) { db.execute("DELETE FROM account WHERE id = 'a1'"); });
    EXPECT_EQ(read([](Connection& db) { return SnoozeRecord::nextWakeAt(db); }), std::nullopt);
}

}  // namespace
}  // namespace velmo
