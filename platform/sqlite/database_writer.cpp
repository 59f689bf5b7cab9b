#include "platform/sqlite/database_writer.hpp"

#include <exception>

#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {

void TransactionObservers::notify(const std::set<std::string>& changedTables) {
    if (changedTables.empty()) return;
    callEach(changedTables);
}

void DiskSpace::note(bool full) {
    if (full_.exchange(full) == full) return;
    callEach(full);
}

namespace {
// A failed ROLLBACK (SQLite may already have rolled back on its own) must not hide the error
// that made us roll back, so its own error is dropped here.
void rollback(Connection& db) noexcept {
    if (!db.inTransaction()) return;
    try {
        db.execute("ROLLBACK", {});
    } catch (const std::exception&) {
    }
}
}  // namespace

std::set<std::string> DatabaseWriter::runWriteTransaction(Connection& db, const Work& work) {
    db.clearWrittenTables();
    // With arguments, so that the statements come from the connection's cache: prepared once.
    db.execute("BEGIN IMMEDIATE", {});
    try {
        work(db);
        db.execute("COMMIT", {});
    } catch (const SqliteError& error) {
        rollback(db);
        db.clearWrittenTables();
        if (error.isDiskFull()) diskSpace_.note(true);
        throw;
    } catch (...) {
        rollback(db);
        db.clearWrittenTables();
        throw;
    }
    diskSpace_.note(false);
    return db.takeWrittenTables();
}

void DatabaseWriter::runReadTransaction(Connection& db, const Work& work) {
    // One deferred transaction: every statement of the work sees the same snapshot.
    db.execute("BEGIN DEFERRED", {});
    try {
        work(db);
        db.execute("COMMIT", {});
    } catch (...) {
        rollback(db);
        throw;
    }
}

}  // namespace velmo
