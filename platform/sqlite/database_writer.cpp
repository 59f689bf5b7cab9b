#include "platform/sqlite/database_writer.hpp"

#include <exception>

#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {

TransactionObservers::Registration TransactionObservers::add(Callback callback) {
    std::lock_guard lock(mutex_);
    const auto id = nextId_++;
    callbacks_.emplace(id, std::move(callback));
    return Registration(*this, id);
}

void TransactionObservers::notify(const std::set<std::string>& changedTables) {
    if (changedTables.empty()) return;
    std::lock_guard lock(mutex_);
    for (auto& [id, callback] : callbacks_) callback(changedTables);
}

void TransactionObservers::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    callbacks_.erase(id);
}

DiskSpace::Registration DiskSpace::add(Callback callback) {
    std::lock_guard lock(mutex_);
    const auto id = nextId_++;
    callbacks_.emplace(id, std::move(callback));
    return Registration(*this, id);
}

void DiskSpace::note(bool full) {
    std::lock_guard lock(mutex_);
    if (full_.exchange(full) == full) return;
    for (auto& [id, callback] : callbacks_) callback(full);
}

void DiskSpace::remove(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    callbacks_.erase(id);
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
