/*
 * Checks the follow-up queries against a store: what is due at a given moment, when the next
 * reminder falls, lookup by thread, and the list of fired reminders. A test saves its rows in a
 * write, reads them back in separate calls and compares thread ids or whole records. Two accounts
 * exist before each test, so that rows can differ by account as well as by thread.
 */
#include "core/store/follow_up_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"

namespace velmo {
namespace {

// The message id is derived from the thread id: "t1" gives "m-t1". The thread id is therefore
// copied into its field, not moved, because the initializer after it still reads it.
FollowUpRecord followUp(std::string accountID, std::string threadID, std::int64_t remindAt,
                        std::optional<Timestamp> firedAt = std::nullopt,
                        std::optional<Timestamp> notifiedAt = std::nullopt) {
    return FollowUpRecord{.accountID = std::move(accountID),
                          .threadID = threadID,
                          .messageID = "m-" + threadID,
                          .sentAt = Timestamp{1},
                          .remindAt = Timestamp{remindAt},
                          .firedAt = firedAt,
                          .notifiedAt = notifiedAt};
}

std::vector<std::string> threads(const std::vector<FollowUpRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record.threadID);
    return ids;
}

class FollowUpRecordTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }
    // Writes all records in one call. A record whose account and thread are already stored
    // replaces the earlier row.
    void save(const std::vector<FollowUpRecord>& records) {
        write([&](Connection& db) {
            for (const auto& record : records) MailRecords::upsert(db, record);
        });
    }
};

TEST_F(FollowUpRecordTest, DueIncludesTheReminderAtExactlyNowInReminderOrder) {
    // Neither the order of saving (30, 10, 20) nor the order by account and thread (t10, t30, t20)
    // is the expected one, so the result can only come from sorting by remindAt across accounts.
    save({followUp("a1", "t30", 30), followUp("a1", "t10", 10), followUp("a2", "t20", 20)});
    const struct {
        const char* name;
        std::int64_t now;
        std::vector<std::string> expected;
    } cases[] = {
        {"before every reminder", 9, {}},
        {"at the first reminder", 10, {"t10"}},
        {"one millisecond before the second", 19, {"t10"}},
        {"at the second", 20, {"t10", "t20"}},
        {"after all", 1'000, {"t10", "t20", "t30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(threads(read([&](Connection& db) { return FollowUpRecord::due(db, Timestamp{c.now}); })),
                  c.expected);
    }
}

TEST_F(FollowUpRecordTest, FiredRemindersAreNeitherDueNorNextWhateverTheirNotice) {
    const auto next = [this] { return read([](Connection& db) { return FollowUpRecord::nextRemindAt(db); }); };
    EXPECT_EQ(next(), std::nullopt);

    // Both reminder times, 5 and 7, lie before the 100 asked about below, so it is firedAt alone
    // that keeps these rows out.
    save({followUp("a1", "fired", 5, Timestamp{6}), followUp("a1", "notified", 7, Timestamp{8}, Timestamp{9})});
    EXPECT_EQ(next(), std::nullopt);
    EXPECT_TRUE(read([](Connection& db) { return FollowUpRecord::due(db, Timestamp{100}); }).empty());

    // A pending reminder counts even when it is long past, and a notice without a firing is no firing.
    save({followUp("a1", "late", 40, std::nullopt, Timestamp{41}), followUp("a1", "later", 50)});
    // "late" has a notice at 41 but no firing, so it is still pending and its 40 wins over the 50
    // of "later".
    EXPECT_EQ(next(), Timestamp{40});
    EXPECT_EQ(threads(read([](Connection& db) { return FollowUpRecord::due(db, Timestamp{100}); })),
              (std::vector<std::string>{"late", "later"}));
}

TEST_F(FollowUpRecordTest, FindsTheThreadOnlyUnderItsOwnAccount) {
    save({followUp("a1", "t1", 10)});
    EXPECT_EQ(read([](Connection& db) { return FollowUpRecord::find(db, "a1", "t1"); }), followUp("a1", "t1", 10));
    // The key is account and thread together, so the same thread id under another account finds
    // nothing.
    EXPECT_EQ(read([](Connection& db) { return FollowUpRecord::find(db, "a2", "t1"); }), std::nullopt);
}

TEST_F(FollowUpRecordTest, FiredListsEveryReminderThatFiredNotifiedOrNot) {
    save({followUp("a1", "waiting", 10), followUp("a1", "fired", 10, Timestamp{11}),
          followUp("a2", "told", 10, Timestamp{11}, Timestamp{12})});
    std::vector<std::string> ids = threads(read([](Connection& db) { return FollowUpRecord::fired(db); }));
    // The query promises no order, so the ids are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"fired", "told"}));
}

}  // namespace
}  // namespace velmo
