#include "core/store/assist_memory_record.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/store_migrations.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/migrator.hpp"

namespace velmo {
namespace {

TEST(AssistMemoryRecords, RowsStoredBeforeTagsAndToneExistedReadThemAsAbsent) {
    Connection db(":memory:", Connection::Mode::readWrite);
    const auto& all = storeMigrations();
    // Up to and with the memory tables, before the notes added their tags and tone.
    Migrator({all.begin(), all.begin() + 2}).migrate(db);
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle');
        INSERT INTO assist_thread_memory (account_id, thread_id, body, updated_at) VALUES ('a1', 't1', 'Short.', 5);
        INSERT INTO assist_workspace_memory (account_id, body, updated_at) VALUES ('a1', 'Sign as Ann.', 6);
    )sql");
    Migrator(all).migrate(db);

    EXPECT_EQ(MailRecords::fetchByKey<ThreadMemoryRecord>(db, {"a1", "t1"}),
              (ThreadMemoryRecord{.accountID = "a1", .threadID = "t1", .body = "Short.", .updatedAt = Timestamp{5}}));
    EXPECT_EQ(MailRecords::fetchByKey<WorkspaceMemoryRecord>(db, {"a1"}),
              (WorkspaceMemoryRecord{.accountID = "a1", .body = "Sign as Ann.", .updatedAt = Timestamp{6}}));
}

class AssistMemoryRecordStore : public StoreFixture {};

TEST_F(AssistMemoryRecordStore, ThreadMemoriesAreKeyedByAccountAndThreadAndLeaveWithTheAccount) {
    addAccount("a1", "ann@example.com");
    addAccount("a2", "bob@example.com");
    const ThreadMemoryRecord ann{.accountID = "a1", .threadID = "t1", .body = "Ann's", .updatedAt = Timestamp{1}};
    const ThreadMemoryRecord bob{.accountID = "a2", .threadID = "t1", .body = "Bob's", .updatedAt = Timestamp{2}};
    const SpaceMemoryRecord space{.spaceID = "work", .body = "Cite the ticket.", .updatedAt = Timestamp{3}};
    write([&](Connection& db) {
        MailRecords::upsert(db, ann);
        MailRecords::upsert(db, bob);
        MailRecords::upsert(db, WorkspaceMemoryRecord{.accountID = "a1", .body = "Sign.", .updatedAt = Timestamp{4}});
        MailRecords::upsert(db, space);
    });
    EXPECT_EQ(read([](Connection& db) {
                  return MailRecords::fetchAll<ThreadMemoryRecord>(
                      db, "SELECT * FROM assist_thread_memory WHERE thread_id = 't1' ORDER BY account_id");
              }),
              (std::vector<ThreadMemoryRecord>{ann, bob}));

    write([](Connection& db) { db.execute("DELETE FROM account WHERE id = 'a1'"); });
    read([&](Connection& db) {
        EXPECT_EQ(MailRecords::fetchByKey<ThreadMemoryRecord>(db, {"a1", "t1"}), std::nullopt);
        EXPECT_EQ(MailRecords::fetchByKey<WorkspaceMemoryRecord>(db, {"a1"}), std::nullopt);
        EXPECT_EQ(MailRecords::fetchByKey<ThreadMemoryRecord>(db, {"a2", "t1"}), bob);
        EXPECT_EQ(MailRecords::fetchByKey<SpaceMemoryRecord>(db, {"work"}), space);
    });
}

}  // namespace
}  // namespace velmo
