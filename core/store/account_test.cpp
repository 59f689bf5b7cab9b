#include "core/store/account.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/store/mail_records.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

class AccountTest : public StoreFixture {};

const Account kAccountAnn{.id = "a1", .email = "ann@example.com", .syncState = SyncState::idle};

TEST_F(AccountTest, WritesNullForAbsentPositionsAndLeavesTheProgressColumnsAlone) {
    write([](Connection& db) {
        MailRecords::insert(db, kAccountAnn);
        db.execute("UPDATE account SET sync_phase = 'bodies', threads_total = 200, inbox_total = 40, "
                   "sync_error = 'offline'");
    });
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchInt64("SELECT count(*) FROM account WHERE history_id IS NULL AND backfill_page IS "
                                       "NULL AND watch_expires IS NULL AND inbox_synced_at IS NULL AND "
                                       "backfill_done_at IS NULL");
              }),
              1);

    Account synced = kAccountAnn;
    synced.historyID = "123";
    synced.inboxSyncedAt = Timestamp{5};
    write([&](Connection& db) { EXPECT_TRUE(MailRecords::update(db, synced)); });

    EXPECT_EQ(read([](Connection& db) { return Account::fetchOne(db, "ann@example.com"); }), synced);
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchText("SELECT sync_phase || ' ' || threads_total || ' ' || inbox_total || ' ' || "
                                      "sync_error FROM account");
              }),
              "bodies 200 40 offline");
}

TEST_F(AccountTest, TheFirstAccountIsTheOneWhoseIdSortsFirstInByteOrder) {
    EXPECT_EQ(read([](Connection& db) { return Account::fetchFirst(db); }), std::nullopt);
    addAccount("b", "bo@example.com");
    addAccount("a", "ann@example.com");
    EXPECT_EQ(read([](Connection& db) { return Account::fetchFirst(db); })->id, "a");
    addAccount("B", "big@example.com");
    EXPECT_EQ(read([](Connection& db) { return Account::fetchFirst(db); })->email, "big@example.com");
}

TEST_F(AccountTest, RefusesASecondAccountWithTheSameAddress) {
    write([](Connection& db) { MailRecords::insert(db, kAccountAnn); });
    Account other = kAccountAnn;
    other.id = "a2";
    other.syncState = SyncState::delta;
    EXPECT_THROW(write([&](Connection& db) { MailRecords::insert(db, other); }), SqliteError);
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchAll<Account>(db, "SELECT * FROM account"); }),
              std::vector<Account>{kAccountAnn});
    EXPECT_EQ(read([](Connection& db) { return Account::fetchOne(db, "ANN@example.com"); }), std::nullopt);
}

TEST_F(AccountTest, InsertOrIgnoreKeepsTheRowWithTheSameKeyOrAddress) {
    write([](Connection& db) { MailRecords::insert(db, kAccountAnn); });
    Account sameID = kAccountAnn;
    sameID.email = "other@example.com";
    Account sameAddress = kAccountAnn;
    sameAddress.id = "a2";
    Account fresh = kAccountAnn;
    fresh.id = "a3";
    fresh.email = "cy@example.com";
    EXPECT_EQ(write([&](Connection& db) {
                  return std::vector<bool>{MailRecords::insertOrIgnore(db, sameID),
                                           MailRecords::insertOrIgnore(db, sameAddress),
                                           MailRecords::insertOrIgnore(db, fresh)};
              }),
              (std::vector<bool>{false, false, true}));
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchAll<Account>(db, "SELECT * FROM account ORDER BY id"); }),
              (std::vector<Account>{kAccountAnn, fresh}));
}

// The tables that hold per-account rows, found in the schema itself so that a table added later
// is covered too.
std::vector<std::string> perAccountTables(Connection& db) {
    return db.fetchAll(
        "SELECT name FROM sqlite_schema AS t WHERE type = 'table' AND name NOT LIKE 'search_index_%' AND EXISTS "
        "(SELECT 1 FROM pragma_table_info(t.name) WHERE name = 'account_id') ORDER BY name",
        {}, [](const Row& row) { return row.text(0); });
}

// One row for each of two accounts in every per-account table, every column filled.
void fillEveryTable(Connection& db) {
    db.execute(R"sql(
        INSERT INTO account (id, email, sync_state) VALUES ('a1', 'ann@example.com', 'idle'), ('a2', 'bob@example.com', 'idle');
        INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'briefcase', 0);
    )sql");
    for (const auto& table : perAccountTables(db)) {
        const auto columns = db.fetchAll("SELECT name, type FROM pragma_table_info(:table) ORDER BY cid",
                                         {{":table", table}}, [](const Row& row) {
                                             return std::pair(row.text(0), row.text(1));
                                         });
        for (const std::string account : {"a1", "a2"}) {
            std::string names, values;
            for (const auto& [name, type] : columns) {
                names += (names.empty() ? "" : ", ") + name;
                std::string value = "'v-" + account + "'";  // one text, so thread_space names the thread's id
                if (name == "account_id") value = "'" + account + "'";
                if (name == "space_id") value = "'s1'";
                if (type == "INTEGER" || type == "REAL") value = "1";
                values += (values.empty() ? "" : ", ") + value;
            }
            db.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")");
        }
    }
}

TEST_F(AccountTest, PurgeLeavesNoRowOfTheAccountInAnyTable) {
    write([](Connection& db) {
        fillEveryTable(db);
        db.execute("INSERT INTO todo (id, account_email, thread_id, created_at, updated_at) "
                   "VALUES ('todo-1', 'ann@example.com', 'v-a1', 1, 1)");
    });
    const auto tables = read(perAccountTables);
    EXPECT_THAT(tables, ::testing::IsSupersetOf({"search_index", "draft", "pending_action", "attachment",
                                                 "message_body", "message", "thread_label", "label", "thread",
                                                 "thread_space"}));
    const auto counts = [&](const char* account) {
        return read([&](Connection& db) {
            std::map<std::string, std::int64_t> found;
            for (const auto& table : tables) {
                found[table] = *db.fetchInt64("SELECT count(*) FROM " + table + " WHERE account_id = :id",
                                              {{":id", account}});
            }
            return found;
        });
    };
    for (const auto& [table, count] : counts("a1")) EXPECT_EQ(count, 1) << table;

    EXPECT_FALSE(write([](Connection& db) { return Account::purge(db, "a9"); }));
    for (const auto& [table, count] : counts("a1")) EXPECT_EQ(count, 1) << table;

    EXPECT_TRUE(write([](Connection& db) { return Account::purge(db, "a1"); }));
    for (const auto& [table, count] : counts("a1")) EXPECT_EQ(count, 0) << table;
    for (const auto& [table, count] : counts("a2")) EXPECT_EQ(count, 1) << table;
    // Rows that name the account only by its address, or not at all, stay.
    EXPECT_EQ(read([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM space"); }), 1);
    EXPECT_EQ(read([](Connection& db) {
                  return db.fetchInt64("SELECT count(*) FROM todo WHERE account_email = 'ann@example.com'");
              }),
              1);
}

}  // namespace
}  // namespace velmo
