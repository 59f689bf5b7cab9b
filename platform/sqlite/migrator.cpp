#include "platform/sqlite/migrator.hpp"

#include <sqlite3.h>

#include <algorithm>

#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/database_writer.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {

namespace {

constexpr std::string_view kCreateBookkeeping = R"sql(
    CREATE TABLE IF NOT EXISTS applied_migration (name TEXT NOT NULL PRIMARY KEY)
)sql";
constexpr std::string_view kRecord = "INSERT INTO applied_migration (name) VALUES (:name)";
constexpr std::string_view kApplied = "SELECT name FROM applied_migration ORDER BY rowid";

// PRAGMA foreign_key_check lists every row whose parent is missing; one is enough to refuse.
void checkForeignKeys(Connection& db) {
    std::string violation;
    db.forEachRow("PRAGMA foreign_key_check", {}, [&](const Row& row) {
        if (violation.empty()) {
            violation = "FOREIGN KEY constraint violation - from " + row.text(0) + " to " + row.text(2);
        }
    });
    if (!violation.empty()) throw SqliteError(SQLITE_CONSTRAINT_FOREIGNKEY, violation);
}

void apply(Connection& db, const Migration& migration) {
    // Foreign keys can only be switched outside a transaction.
    db.execute("PRAGMA foreign_keys = OFF");
    try {
        db.execute("BEGIN IMMEDIATE");
        db.execute(migration.sql);
        if (migration.backfill) migration.backfill(db);
        db.execute(kRecord, {{":name", migration.name}});
        checkForeignKeys(db);
        db.execute("COMMIT");
    } catch (...) {
        if (db.inTransaction()) db.execute("ROLLBACK");
        db.execute("PRAGMA foreign_keys = ON");
        throw;
    }
    db.execute("PRAGMA foreign_keys = ON");
}

}  // namespace

void Migrator::migrate(DatabaseWriter& database) const {
    database.exclusiveSync([this](Connection& db) { migrate(db); });
}

void Migrator::migrate(Connection& db) const {
    db.execute(kCreateBookkeeping);
    const auto applied = appliedNames(db);
    for (const auto& migration : migrations_) {
        if (std::find(applied.begin(), applied.end(), migration.name) != applied.end()) continue;
        apply(db, migration);
    }
}

std::vector<std::string> Migrator::appliedNames(Connection& db) {
    return db.fetchAll(kApplied, {}, [](const Row& row) { return row.text(0); });
}

}  // namespace velmo
