#include <gtest/gtest.h>

#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/database_pool.hpp"
#include "platform/sqlite/migrator.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

std::vector<Migration> numberedMigrations(int count) {
    std::vector<Migration> migrations;
    for (int i = 1; i <= count; ++i) {
        const auto n = std::to_string(i);
        migrations.push_back({"m" + n, "CREATE TABLE t" + n + " (id INTEGER PRIMARY KEY); INSERT INTO t" + n + " DEFAULT VALUES;"});
    }
    return migrations;
}

std::vector<std::string> names(const std::vector<Migration>& migrations) {
    std::vector<std::string> result;
    for (const auto& m : migrations) result.push_back(m.name);
    return result;
}

class MigratorTest : public ::testing::Test {
protected:
    std::unique_ptr<DatabasePool> open() {
        return std::make_unique<DatabasePool>(directory.file("mail.sqlite").string(), DatabasePool::Configuration{"Test", 5},
                                              runtime);
    }
    std::vector<std::string> applied(DatabasePool& pool) {
        return pool.readSync([](Connection& db) { return Migrator::appliedNames(db); });
    }
    std::int64_t tableCount(DatabasePool& pool) {
        return *pool.readSync([](Connection& db) {
            return db.fetchInt64("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name LIKE 't%'");
        });
    }

    TemporaryDirectory directory;
    AsyncRuntime runtime{1, 4};
};

TEST_F(MigratorTest, AppliesEveryMigrationInOrderOnceOnly) {
    const auto all = numberedMigrations(20);
    {
        auto pool = open();
        Migrator(all).migrate(*pool);
        EXPECT_EQ(applied(*pool), names(all));
        EXPECT_EQ(tableCount(*pool), 20);
    }
    auto pool = open();
    Migrator(all).migrate(*pool);
    EXPECT_EQ(applied(*pool), names(all));
    EXPECT_EQ(*pool->readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t1"); }), 1);
}

TEST_F(MigratorTest, AppliesOnlyTheMissingTail) {
    const auto all = numberedMigrations(20);
    {
        auto pool = open();
        Migrator(std::vector<Migration>(all.begin(), all.begin() + 14)).migrate(*pool);
        EXPECT_EQ(applied(*pool).size(), 14u);
    }
    auto pool = open();
    Migrator(all).migrate(*pool);
    EXPECT_EQ(applied(*pool), names(all));
    EXPECT_EQ(tableCount(*pool), 20);
}

TEST_F(MigratorTest, KeepsNamesItDoesNotKnow) {
    auto pool = open();
    Migrator(std::vector<Migration>{{"m1", "CREATE TABLE t1 (x)"}, {"from_a_newer_version", "CREATE TABLE t_newer (x)"}})
        .migrate(*pool);
    Migrator(std::vector<Migration>{{"m1", "CREATE TABLE t1 (x)"}}).migrate(*pool);
    EXPECT_EQ(applied(*pool), (std::vector<std::string>{"m1", "from_a_newer_version"}));
}

TEST_F(MigratorTest, AFailingMigrationStopsTheRunAndKeepsTheEarlierOnes) {
    const struct {
        const char* name;
        std::string failingSql;
    } cases[] = {
        {"object already exists", "CREATE TABLE t1 (x)"},
        {"foreign key left dangling", "CREATE TABLE child (p INTEGER REFERENCES t1(id)); INSERT INTO child (p) VALUES (99)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory fresh;
        DatabasePool pool(fresh.file("mail.sqlite").string(), {"Test", 5}, runtime);
        auto migrations = numberedMigrations(3);
        migrations.insert(migrations.begin() + 2, {"failing", c.failingSql});
        EXPECT_THROW(Migrator(migrations).migrate(pool), SqliteError);
        EXPECT_EQ(pool.readSync([](Connection& db) { return Migrator::appliedNames(db); }),
                  (std::vector<std::string>{"m1", "m2"}));
        EXPECT_EQ(*pool.readSync([](Connection& db) {
                      return db.fetchInt64("SELECT count(*) FROM sqlite_schema WHERE name IN ('t3', 'child')");
                  }),
                  0);
        // Enforcement is back on for ordinary work.
        EXPECT_EQ(blockOn(runtime.workers(), pool.write([](Connection& db) { return db.fetchInt64("PRAGMA foreign_keys"); })),
                  1);
    }
}

TEST_F(MigratorTest, ABackfillWritesInItsStepsTransaction) {
    auto pool = open();
    const auto copyRows = [](Connection& db) { db.execute("INSERT INTO t2 (x) SELECT id FROM t1"); };
    const auto fail = [](Connection& db) {
        db.execute("INSERT INTO t3 (x) VALUES (1)");
        throw SqliteError(1, "backfill failed");
    };
    const std::vector<Migration> migrations = {{"m1", "CREATE TABLE t1 (id INTEGER PRIMARY KEY); INSERT INTO t1 DEFAULT VALUES"},
                                               {"m2", "CREATE TABLE t2 (x)", copyRows},
                                               {"m3", "CREATE TABLE t3 (x)", fail}};
    EXPECT_THROW(Migrator(migrations).migrate(*pool), SqliteError);
    EXPECT_EQ(applied(*pool), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(*pool->readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t2"); }), 1);
    EXPECT_EQ(tableCount(*pool), 2) << "the failed backfill takes its step's table back with it";
}

}  // namespace
}  // namespace velmo
