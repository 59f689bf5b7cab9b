#include "platform/sqlite/database_pool.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <asio/strand.hpp>

#include "platform/async/async_runtime.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/sqlite_error.hpp"
#include "platform/sqlite/sqlite_setup.hpp"

namespace velmo {

namespace {
// Long enough for any lock another connection holds for one statement; a lock held longer than
// this (another program's open write) still fails the write with SQLite's error.
constexpr int kWriterBusyTimeoutMs = 5000;
// SQLite's own checkpoint after a commit, kept beside ours: it copies what no reader needs
// without waiting for anyone.
constexpr int kAutoCheckpointFrames = 1000;
// How long a writer waits for readers while the log is between its bound and twice that: a
// reader's transaction lasts milliseconds, and a longer one is waited for after a later write.
constexpr int kLogCheckpointWaitMs = 100;

const Logger& databaseLog() {
    static const Logger logger("velmo", "database");
    return logger;
}
}  // namespace

DatabasePool::DatabasePool(std::string path, Configuration configuration, AsyncRuntime& runtime)
    : path_(std::move(path)),
      configuration_(std::move(configuration)),
      runtime_(runtime),
      readerPermits_(static_cast<std::size_t>(std::max(1, configuration_.maximumReaderCount))) {
    writer_ = std::make_unique<Connection>(path_, Connection::Mode::readWrite);
    if (writer_->fetchText("PRAGMA journal_mode = WAL") != "wal") {
        throw SqliteError(SQLITE_ERROR, "could not activate WAL Mode at path: " + path_);
    }
    writer_->execute("PRAGMA synchronous = NORMAL");
    // What a write deletes is overwritten with zeros, in its pages and in the pages it frees: a
    // removed account's mail must not stay readable in the file. This platform's SQLite does so
    // by default; said here so that a build against another one keeps it.
    writer_->execute("PRAGMA secure_delete = ON");
    // A reader that meets the log's index header half-written takes the write lock for a moment
    // to read it again; without a busy handler a write starting then failed at once with
    // "database is locked". The writer waits such moments out instead.
    sqlite3_busy_timeout(writer_->handle(), kWriterBusyTimeoutMs);
    // Statement journals (every statement a trigger writes through needs one) stay in memory in
    // one block (see setUpSqliteOnce). Had SQLite been in use before it could be set up, its
    // default block is soon outgrown and a bulk write sends its journals to a file, more file
    // writes than its log: then they stay in memory in small pieces instead. Nothing stored is
    // kept there; each lasts one statement.
    if (!setUpSqliteOnce()) writer_->execute("PRAGMA temp_store = MEMORY");
    // SQLite's advice beside `PRAGMA optimize`: statistics from a sample of each index, so
    // that no optimize of a large table takes long.
    writer_->execute("PRAGMA analysis_limit = 400");
    // A log that started over keeps its file's size; the first commit after cuts it to this.
    writer_->execute("PRAGMA journal_size_limit = " + std::to_string(configuration_.logLimitBytes));
    pageSize_ = writer_->fetchInt64("PRAGMA page_size").value_or(4096);
    // In place of SQLite's automatic checkpoint, which the hook replaces (noteLogFrames runs it).
    sqlite3_wal_hook(writer_->handle(), &DatabasePool::noteLogFrames, this);
}

int DatabasePool::noteLogFrames(void* pool, sqlite3* db, const char* name, int frames) {
    static_cast<DatabasePool*>(pool)->logFrames_ = frames;
    // A busy log is copied as far as its readers allow by the next write's turn; its result
    // says nothing the commit before needs.
    if (frames >= kAutoCheckpointFrames) (void)sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// RESTART copies every frame once the readers of older snapshots are done (readers that begin
// meanwhile read the copied file and are not waited for), then waits for the log's last readers
// so that the next write starts it over; that write cuts the file to journal_size_limit.
void DatabasePool::boundLog() {
    const std::int64_t logBytes = static_cast<std::int64_t>(logFrames_) * pageSize_;
    if (logBytes < configuration_.logLimitBytes) return;
    const bool pressing = logBytes >= 2 * configuration_.logLimitBytes;
    if (!pressing) sqlite3_busy_timeout(writer_->handle(), kLogCheckpointWaitMs);
    const int result = sqlite3_wal_checkpoint_v2(writer_->handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    if (!pressing) sqlite3_busy_timeout(writer_->handle(), kWriterBusyTimeoutMs);
    // Otherwise the write before stays committed, and the readers are waited for again after the
    // next one: a moment's wait that ran out is upkeep put off, a wait as long as for a lock is
    // worth a line.
    if (result == SQLITE_OK) {
        logFrames_ = 0;
    } else if (pressing) {
        databaseLog().error("%{public}s: a reader kept the write-ahead log at %lld bytes: %{public}s",
                            configuration_.label, static_cast<long long>(logBytes), sqlite3_errstr(result));
    }
}

namespace {

// SQLite's advice for long-lived connections: `PRAGMA optimize` now and then, so that the
// planner's statistics follow the data; it analyses only the tables that need it.
constexpr std::uint64_t kWritesBetweenOptimize = 1000;

// A reader's page cache, in KiB (negative: a size rather than a page count). SQLite's default of
// 2 MiB holds a small part of a large mailbox's thread, message and full-text pages, so each
// search read most of its pages from the file again. Memory is taken only as pages are read.
constexpr std::string_view kReaderCacheSize = "PRAGMA cache_size = -32768";

// Statistics are upkeep: a database that cannot take them now (busy, full) keeps the ones it
// has, and the write that came before stays committed.
void optimize(Connection& writer) noexcept {
    try {
        writer.execute("PRAGMA optimize");
    } catch (const SqliteError&) {
    }
}

}  // namespace

// SQLite's advice: optimize when a connection closes. Only the writer may store statistics.
DatabasePool::~DatabasePool() { optimize(*writer_); }

// The turn and the reader permit go back on the blocking thread as the work ends, not once the
// caller's coroutine resumes: its executor may be busy (even with threads blocked on a lock whose
// holder waits for this very permit in readSync), and the connection is free already.
asio::awaitable<void> DatabasePool::writeWork(Work work) {
    auto turn = co_await writerTurn_.acquire();
    auto transaction = [this, &work, &turn] {
        const AsyncSemaphore::Permit held = std::move(turn);
        auto changed = runWriteTransaction(*writer_, work);
        boundLog();
        if (++writes_ % kWritesBetweenOptimize == 0) optimize(*writer_);
        return changed;
    };
    const auto changed = co_await runtime_.runBlocking(std::move(transaction));
    observers().notify(changed);
}

// A read asked for on a worker that may be lent runs there while it holds a reader: a point read
// takes microseconds, less than the two thread hand-offs of the blocking pool. A read that had to
// wait for a reader tries again once it has one, so that under contention the readers pass from
// caller to caller without a trip through the blocking pool.
asio::awaitable<void> DatabasePool::readWork(Work work) {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    const auto readInPlace = [this, &work, &cancellation] {
        if (cancellationArrived(cancellation)) std::rethrow_exception(cancellationError());
        readHoldingPermit(work);
    };
    if (auto loan = runtime_.borrowWorker()) {
        if (auto permit = readerPermits_.tryAcquire()) {
            readInPlace();
            co_return;
        }
    }
    if (!runtime_.onWorkers()) {
        // Waited for on the blocking pool: a permit travels with its waiter's resumption, and one
        // handed to a coroutine of the main thread would wait for that thread, which may itself be
        // blocked in readSync behind the very permit. The pool's threads never wait on the main
        // thread.
        auto wait = [this, &work]() -> asio::awaitable<void> {
            const AsyncSemaphore::Permit held = co_await readerPermits_.acquire();
            // This side's own state: the caller's is written on the caller's thread.
            if (cancellationArrived(co_await asio::this_coro::cancellation_state)) {
                std::rethrow_exception(cancellationError());
            }
            readHoldingPermit(work);
        };
        co_await runOn(asio::make_strand(runtime_.blocking()), std::move(wait));
        co_return;
    }
    auto permit = co_await readerPermits_.acquire();  // no worker is held while the read waits
    if (auto loan = runtime_.borrowWorker()) {
        readInPlace();
        co_return;
    }
    auto read = [this, &work, &permit] {
        const AsyncSemaphore::Permit held = std::move(permit);
        readHoldingPermit(work);
    };
    co_await runtime_.runBlocking(std::move(read));
}

// A caller that may block runs the read in place while a reader is free: no hand-off at all.
// Otherwise it waits on the blocking pool, where the read then runs in place.
void DatabasePool::readSyncWork(Work work) {
    if (auto permit = readerPermits_.tryAcquire()) {
        readHoldingPermit(work);
        return;
    }
    blockOn(runtime_.blocking(), readWork(std::move(work)));
}

void DatabasePool::readHoldingPermit(const Work& work) {
    auto reader = takeIdleReader();
    try {
        if (!reader) {
            reader = std::make_unique<Connection>(path_, Connection::Mode::readOnly);
            reader->execute("PRAGMA synchronous = NORMAL");
            reader->execute(kReaderCacheSize);
        }
        runReadTransaction(*reader, work);
    } catch (...) {
        if (reader) {
            returnReader(std::move(reader));
        } else {
            std::lock_guard lock(readersMutex_);
            --readerCount_;  // it could not be opened
        }
        throw;
    }
    returnReader(std::move(reader));
}

void DatabasePool::exclusiveSync(Work work) {
    auto exclusive = [this, &work]() -> asio::awaitable<void> {
        auto turn = co_await writerTurn_.acquire();
        std::vector<AsyncSemaphore::Permit> readers;
        for (int i = 0; i < std::max(1, configuration_.maximumReaderCount); ++i) {
            readers.push_back(co_await readerPermits_.acquire());
        }
        auto run = [this, &work] {
            work(*writer_);
            writer_->clearWrittenTables();
        };
        co_await runtime_.runBlocking(std::move(run));
    };
    blockOn(runtime_.workers(), exclusive());
}

asio::awaitable<void> DatabasePool::checkpointLog() {
    auto turn = co_await writerTurn_.acquire();
    auto checkpoint = [this, &turn] {
        const AsyncSemaphore::Permit held = std::move(turn);
        // One row: whether a reader kept it from finishing, the log's frames, the frames copied.
        const auto busy = writer_->fetchInt64("PRAGMA wal_checkpoint(TRUNCATE)");
        if (busy.value_or(1) != 0) throw SqliteError(SQLITE_BUSY, "a reader kept the log from being emptied: " + path_);
    };
    co_await runtime_.runBlocking(std::move(checkpoint));
}

int DatabasePool::readerCount() const {
    std::lock_guard lock(readersMutex_);
    return readerCount_;
}

std::unique_ptr<Connection> DatabasePool::takeIdleReader() {
    std::lock_guard lock(readersMutex_);
    if (idleReaders_.empty()) {
        ++readerCount_;  // the caller opens it on the blocking pool
        return nullptr;
    }
    auto reader = std::move(idleReaders_.back());
    idleReaders_.pop_back();
    return reader;
}

void DatabasePool::returnReader(std::unique_ptr<Connection> reader) {
    std::lock_guard lock(readersMutex_);
    idleReaders_.push_back(std::move(reader));
}

}  // namespace velmo
