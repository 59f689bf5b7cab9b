#include <gtest/gtest.h>

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/task.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/database_pool.hpp"
#include "platform/sqlite/database_queue.hpp"
#include "platform/sqlite/full_disk_fixture.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Rendezvous between blocking work on pool threads and the test; waits are bounded so that a
// broken pool fails the test instead of hanging it.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    void open() { promise.set_value(); }
    bool waitOpen() const { return future.wait_for(30s) == std::future_status::ready; }
};

// The thread a coroutine reads from and the thread its read ran on.
using Threads = std::pair<std::thread::id, std::thread::id>;
asio::awaitable<Threads> readThreads(DatabaseWriter& writer) {
    const auto caller = std::this_thread::get_id();
    co_return Threads{caller, co_await writer.read([](Connection&) { return std::this_thread::get_id(); })};
}

class DatabasePoolTest : public ::testing::Test {
protected:
    DatabasePool makePool() {
        return DatabasePool(directory.file("mail.sqlite").string(), {"Test.Pool", 5}, runtime);
    }
    template <class T>
    std::future<T> start(asio::awaitable<T> work) {
        return asio::co_spawn(runtime.workers(), std::move(work), asio::use_future);
    }

    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 8};
};

TEST_F(DatabasePoolTest, OpensInWalModeWithForeignKeysOnEveryConnection) {
    auto pool = makePool();
    auto [journal, writerKeys] = blockOn(runtime.workers(), pool.write([](Connection& db) {
        return std::pair{db.fetchText("PRAGMA journal_mode"), db.fetchInt64("PRAGMA foreign_keys")};
    }));
    EXPECT_EQ(journal, "wal");
    EXPECT_EQ(writerKeys, 1);
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("PRAGMA foreign_keys"); }), 1);
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.isReadOnly(); }), true);
}

TEST_F(DatabasePoolTest, RefusesADatabaseThatCannotUseWal) {
    try {
        DatabasePool pool(":memory:", {"Test.Pool", 5}, runtime);
        FAIL() << "opened without WAL";
    } catch (const SqliteError& error) {
        EXPECT_EQ(error.message(), "could not activate WAL Mode at path: :memory:");
    }
}

TEST_F(DatabasePoolTest, AFailedWriteLeavesNothing) {
    auto pool = makePool();
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));
    EXPECT_THROW(blockOn(runtime.workers(), pool.write([](Connection& db) {
                     db.execute("INSERT INTO t (x) VALUES (1)");
                     db.execute("INSERT INTO t (x) VALUES (2)");
                     throw std::runtime_error("work failed");
                 })),
                 std::runtime_error);
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 0);
    // The writer is usable again afterwards.
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (3)"); }));
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 1);
}

// A full disk fails the write with SQLITE_FULL and rolls it back; the writer says the disk is full
// until a write commits again, and tells each change once.
TEST_F(DatabasePoolTest, AWriteOnAFullDiskMarksItFullUntilAWriteCommits) {
    FullDisk disk;
    auto pool = makePool();
    std::vector<bool> heard;
    std::mutex hearing;
    const auto registration = pool.diskSpace().add([&](bool full) {
        std::lock_guard lock(hearing);
        heard.push_back(full);
    });
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));
    EXPECT_FALSE(pool.diskSpace().isFull());

    disk.fill();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            blockOn(runtime.workers(), pool.write([](Connection& db) {
                db.execute("INSERT INTO t (x) VALUES (randomblob(100000))");
            }));
            FAIL() << "the write went through a full disk";
        } catch (const SqliteError& error) {
            EXPECT_EQ(error.code(), SQLITE_FULL);
        }
    }
    EXPECT_GT(disk.refusedWrites(), 0);
    EXPECT_TRUE(pool.diskSpace().isFull());
    // A write that fails for another reason says nothing about the space.
    EXPECT_THROW(blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("INSERT INTO none (x) VALUES (1)"); })),
                 SqliteError);
    EXPECT_TRUE(pool.diskSpace().isFull());
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 0);

    disk.free();
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (randomblob(100000))"); }));
    EXPECT_FALSE(pool.diskSpace().isFull());
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 1);
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchText("PRAGMA integrity_check"); }), "ok");
    std::lock_guard lock(hearing);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(DatabasePoolTest, ReadersKeepTheirSnapshotWhileAWriteCommits) {
    auto pool = makePool();
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));

    Gate writeStarted, readDuringWrite, writeMayCommit, committed;
    auto write = start(pool.write([&](Connection& db) {
        db.execute("INSERT INTO t (x) VALUES (1)");
        writeStarted.open();
        ASSERT_TRUE(writeMayCommit.waitOpen());
    }));
    ASSERT_TRUE(writeStarted.waitOpen());

    // A read while the write is open sees the committed state only; a read that spans the commit
    // sees one snapshot throughout.
    auto spanning = start(pool.read([&](Connection& db) {
        auto before = db.fetchInt64("SELECT count(*) FROM t");
        readDuringWrite.open();
        EXPECT_TRUE(committed.waitOpen());
        return std::pair{before, db.fetchInt64("SELECT count(*) FROM t")};
    }));
    ASSERT_TRUE(readDuringWrite.waitOpen());
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 0);

    writeMayCommit.open();
    write.get();
    committed.open();
    EXPECT_EQ(spanning.get(), (std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>{0, 0}));
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 1);
}

TEST_F(DatabasePoolTest, ASixthReadWaitsWithoutHoldingAThread) {
    AsyncRuntime oneWorker(1, 8);
    DatabasePool pool(directory.file("mail.sqlite").string(), {"Test.Pool", 5}, oneWorker);
    blockOn(oneWorker.workers(), pool.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));

    Gate release;
    std::atomic<int> running = 0;
    std::vector<std::future<void>> reads;
    for (int i = 0; i < 6; ++i) {
        reads.push_back(asio::co_spawn(oneWorker.workers(), pool.read([&](Connection&) {
            ++running;
            EXPECT_TRUE(release.waitOpen());
        }),
                                       asio::use_future));
    }
    while (running.load() < 5) std::this_thread::yield();
    // The sixth waits for a reader, yet the single worker thread still serves a write.
    blockOn(oneWorker.workers(), pool.write([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (1)"); }));
    EXPECT_EQ(running.load(), 5);
    EXPECT_EQ(pool.readerCount(), 5);
    release.open();
    for (auto& read : reads) read.get();
    EXPECT_EQ(running.load(), 6);
    EXPECT_EQ(pool.readerCount(), 5);
}

// Readers and writers from eight loops of `busy`'s workers, each round in a task cancelled at
// random: waiting for a connection or its turn, on the blocking pool, or after its work. Every
// commit is kept and every read sees a whole snapshot.
void expectEveryCommitKeptUnderRandomCancellation(DatabaseWriter& writer, AsyncRuntime& busy) {
    constexpr int kLoops = 8;
    constexpr int kRounds = 150;
    blockOn(busy.workers(), writer.write([](Connection& db) { db.execute("CREATE TABLE item (n INTEGER)"); }));
    std::atomic<int> committed = 0;
    std::atomic<int> badReads = 0;
    auto round = [&](bool writes) -> asio::awaitable<void> {
        if (writes) {
            co_await writer.write([](Connection& db) { db.execute("INSERT INTO item (n) VALUES (1)"); });
            ++committed;  // no await between the commit and here, so a cancellation cannot come between
        } else {
            const auto count = co_await writer.read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM item"); });
            if (count < 0) ++badReads;
        }
    };
    auto loop = [&](int index) -> asio::awaitable<void> {
        std::minstd_rand random(static_cast<unsigned>(index) + 7);
        for (int n = 0; n < kRounds; ++n) {
            const bool writes = random() % 3 == 0;
            auto task = Task::spawn(busy.workers(), [&round, writes] { return round(writes); });
            if (random() % 3 == 0) task.cancel();
            try {
                co_await task.join();
            } catch (...) {
                if (!isCancellation(std::current_exception())) throw;
            }
        }
    };
    std::vector<std::future<void>> loops;
    for (int index = 0; index < kLoops; ++index) {
        loops.push_back(asio::co_spawn(busy.workers(), loop(index), asio::use_future));
    }
    // Every loop ends before one's failure is thrown, so that none outlives the writer.
    for (auto& one : loops) one.wait();
    for (auto& one : loops) one.get();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(writer.readSync([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM item"); }),
              committed.load());
}

TEST_F(DatabasePoolTest, ReadsAndWritesFromEightThreadsWithRandomCancellationKeepEveryCommit) {
    AsyncRuntime busy(8, 8);
    DatabasePool pool(directory.file("busy.sqlite").string(), {"Test.Pool", 5}, busy);
    expectEveryCommitKeptUnderRandomCancellation(pool, busy);
    EXPECT_LE(pool.readerCount(), 5);
    // Every connection is back: the exclusive turn waits for the writer and all five readers.
    pool.exclusiveSync([](Connection& db) { db.execute("DELETE FROM item"); });

    // The queue's reads in place on lent workers and its works in their turns share one connection.
    DatabaseQueue queue(busy);
    expectEveryCommitKeptUnderRandomCancellation(queue, busy);
}

// A reader that re-reads a torn log header holds the write lock for a moment; a write meanwhile
// waits for it rather than failing with "database is locked". Another connection's short write
// transaction holds the same lock.
TEST_F(DatabasePoolTest, AWriteWaitsOutAWriteLockHeldForAMoment) {
    auto pool = makePool();
    blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));
    Connection other(directory.file("mail.sqlite").string(), Connection::Mode::readWrite);
    other.execute("BEGIN IMMEDIATE");
    std::thread release([&other] {
        std::this_thread::sleep_for(100ms);
        other.execute("COMMIT");
    });
    EXPECT_NO_THROW(blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (1)"); })));
    release.join();
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 1);
}

TEST_F(DatabasePoolTest, ASynchronousReadRunsOnItsCallersThreadWhileAReaderIsFree) {
    auto pool = makePool();
    EXPECT_EQ(pool.readSync([](Connection&) { return std::this_thread::get_id(); }), std::this_thread::get_id());
}

TEST_F(DatabasePoolTest, AReadFromAWorkerRunsInPlaceWhileTheRuntimeCanLendIt) {
    auto pool = makePool();
    auto readOn = [&pool] { return readThreads(pool); };
    const auto [worker, workerRead] = blockOn(runtime.workers(), readOn());
    EXPECT_EQ(workerRead, worker);

    // Off the worker pool the read goes to the blocking pool.
    asio::thread_pool other(1);
    const auto [outside, outsideRead] = blockOn(other.get_executor(), readOn());
    EXPECT_NE(outsideRead, outside);
    other.join();

    // The runtime lends one of its two workers: while that one is held by a read, the other still
    // serves coroutines, and their reads go to the blocking pool.
    Gate lentRead, release;
    auto held = start(pool.read([&](Connection&) {
        lentRead.open();
        EXPECT_TRUE(release.waitOpen());
        return std::this_thread::get_id();
    }));
    ASSERT_TRUE(lentRead.waitOpen());
    const auto [second, secondRead] = blockOn(runtime.workers(), readOn());
    EXPECT_NE(secondRead, second);
    release.open();
    EXPECT_NE(held.get(), second);
}

// A read that waited for the only reader runs on its worker once it has it, rather than going on
// to the blocking pool: its work and its caller's resumption share one thread.
TEST_F(DatabasePoolTest, AReadThatWaitedForAReaderRunsInPlaceOnItsWorker) {
    DatabasePool pool(directory.file("mail.sqlite").string(), {"Test.Pool", 1}, runtime);
    Gate held, release;
    asio::thread_pool other(1);
    auto holding = asio::co_spawn(other, pool.read([&](Connection&) {
        held.open();
        EXPECT_TRUE(release.waitOpen());
    }),
                                  asio::use_future);
    ASSERT_TRUE(held.waitOpen());
    auto readOn = [&pool]() -> asio::awaitable<Threads> {
        const auto readThread = co_await pool.read([](Connection&) { return std::this_thread::get_id(); });
        co_return Threads{readThread, std::this_thread::get_id()};
    };
    auto waiting = start(readOn());
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);  // no reader for it yet
    release.open();
    holding.get();
    const auto [readThread, resumedThread] = waiting.get();
    EXPECT_EQ(readThread, resumedThread);
    other.join();
}

TEST_F(DatabasePoolTest, AReadWhoseCallerIsCancelledBeforeItStartsNeverRuns) {
    auto pool = makePool();
    std::atomic<bool> ran = false;
    asio::cancellation_signal signal;
    auto cancelledFirst = [&]() -> asio::awaitable<void> {
        signal.emit(asio::cancellation_type::all);
        co_await pool.read([&](Connection&) { ran = true; });
    };
    auto read = asio::co_spawn(runtime.workers(), cancelledFirst(),
                               asio::bind_cancellation_slot(signal.slot(), asio::use_future));
    try {
        read.get();
        ADD_FAILURE() << "the read ended without the cancellation";
    } catch (const std::exception& error) {
        EXPECT_TRUE(isCancellation(error)) << error.what();
    }
    EXPECT_FALSE(ran.load());
}

TEST_F(DatabasePoolTest, ClosingTheWriterLeavesStatisticsForTheTablesItQueried) {
    const auto path = directory.file("mail.sqlite").string();
    {
        auto pool = makePool();
        blockOn(runtime.workers(), pool.write([](Connection& db) {
            db.execute("CREATE TABLE item (kind INTEGER NOT NULL); CREATE INDEX item_kind ON item (kind)");
            for (int n = 0; n < 200; ++n) db.execute("INSERT INTO item (kind) VALUES (:kind)", {{":kind", n % 4}});
            (void)db.fetchInt64("SELECT count(*) FROM item WHERE kind = 2");
        }));
    }
    Connection reopened(path, Connection::Mode::readOnly);
    EXPECT_EQ(reopened.fetchInt64("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 1);
    EXPECT_EQ(reopened.fetchInt64("SELECT count(*) FROM sqlite_stat1 WHERE idx = 'item_kind'"), 1);
}

// A read started from a one-thread executor ends while that thread is blocked until a
// synchronous read elsewhere gets the only connection: the connection must be free when the
// read's work ends, not only once its caller resumes, or the two wait for each other.
void expectConnectionFreedWhereTheReadEnds(DatabaseWriter& database) {
    asio::thread_pool caller(1);
    Gate readRan;
    Gate syncReadDone;
    std::atomic<bool> callerWaitedForTheSyncRead = false;
    auto blockCaller = [&] { callerWaitedForTheSyncRead = syncReadDone.waitOpen(); };
    auto read = database.read([&](Connection&) {
        // Queued on the caller's one thread ahead of the read's own resumption.
        asio::post(caller, blockCaller);
        readRan.open();
    });
    auto started = asio::co_spawn(caller, std::move(read), asio::use_future);
    ASSERT_TRUE(readRan.waitOpen());
    EXPECT_EQ(database.readSync([](Connection& db) { return db.fetchInt64("SELECT 7"); }), 7);
    syncReadDone.open();
    started.get();
    caller.join();
    EXPECT_TRUE(callerWaitedForTheSyncRead.load());
}

TEST_F(DatabasePoolTest, AFinishedReadFreesItsConnectionWhileItsCallerIsBusy) {
    DatabasePool pool(directory.file("mail.sqlite").string(), {"Test.Pool", 1}, runtime);
    expectConnectionFreedWhereTheReadEnds(pool);
    DatabaseQueue queue(runtime);
    expectConnectionFreedWhereTheReadEnds(queue);
}

// A read from a one-thread executor waits for the only connection, then that thread blocks in a
// synchronous read. The connection must never be handed to the blocked thread's waiting read, or
// the thread waits for its own read for ever.
void expectNoConnectionHandedToABlockedCaller(DatabaseWriter& database) {
    asio::thread_pool caller(1);
    Gate holderReads;
    Gate holderMayEnd;
    auto holder = std::async(std::launch::async, [&] {
        database.readSync([&](Connection&) {
            holderReads.open();
            EXPECT_TRUE(holderMayEnd.waitOpen());
        });
    });
    ASSERT_TRUE(holderReads.waitOpen());
    std::atomic<bool> queuedReadRan = false;
    auto queued =
        asio::co_spawn(caller, database.read([&](Connection&) { queuedReadRan = true; }), asio::use_future);
    std::promise<std::optional<std::int64_t>> syncRead;
    std::future<std::optional<std::int64_t>> syncReadDone = syncRead.get_future();
    asio::post(caller, [&] {
        syncRead.set_value(database.readSync([](Connection& db) { return db.fetchInt64("SELECT 7"); }));
    });
    // The caller's thread starts its queued read first, then reaches its synchronous one.
    std::this_thread::sleep_for(50ms);
    holderMayEnd.open();
    if (syncReadDone.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the caller's thread waits for its own read";
        std::abort();  // its threads can never be joined
    }
    EXPECT_EQ(syncReadDone.get(), 7);
    queued.get();
    EXPECT_TRUE(queuedReadRan.load());
    holder.get();
    caller.join();
}

TEST_F(DatabasePoolTest, AWaitingReadIsNeverHandedTheConnectionOnAThreadBlockedInASynchronousRead) {
    DatabasePool pool(directory.file("mail.sqlite").string(), {"Test.Pool", 1}, runtime);
    expectNoConnectionHandedToABlockedCaller(pool);
    DatabaseQueue queue(runtime);
    expectNoConnectionHandedToABlockedCaller(queue);
}

TEST(DatabaseQueue, InMemoryQueuesShareNothingAndReadsCannotWrite) {
    AsyncRuntime runtime(1, 2);
    DatabaseQueue first(runtime);
    DatabaseQueue second(runtime);
    blockOn(runtime.workers(), first.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));
    EXPECT_THROW(second.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), SqliteError);
    EXPECT_THROW(first.readSync([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (1)"); }), SqliteError);
    blockOn(runtime.workers(), first.write([](Connection& db) { db.execute("INSERT INTO t (x) VALUES (1)"); }));
    EXPECT_EQ(first.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 1);
}

TEST_F(DatabasePoolTest, AQueueReadFromAWorkerRunsInPlaceWhileNobodyUsesTheConnection) {
    DatabaseQueue queue(runtime);
    blockOn(runtime.workers(), queue.write([](Connection& db) { db.execute("CREATE TABLE t (x)"); }));
    const auto [worker, workerRead] = blockOn(runtime.workers(), readThreads(queue));
    EXPECT_EQ(workerRead, worker);

    // While a write holds the connection, a read waits for its turn behind it and sees its row.
    Gate writing, release;
    auto write = start(queue.write([&](Connection& db) {
        db.execute("INSERT INTO t (x) VALUES (1)");
        writing.open();
        EXPECT_TRUE(release.waitOpen());
    }));
    ASSERT_TRUE(writing.waitOpen());
    auto read = start(queue.read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM t"); }));
    EXPECT_EQ(read.wait_for(50ms), std::future_status::timeout);
    release.open();
    write.get();
    EXPECT_EQ(read.get(), 1);
}

// Readers that take turns, each letting go only once the next has begun, always hold a snapshot
// in the log, so that no checkpoint that leaves them be ever lets the log start over: it grew
// with every write. The writer waits for the readers of the log's older frames once it passes
// its limit, while new readers read on, and the file is cut back to the limit.
TEST_F(DatabasePoolTest, TheLogStaysBoundedWhileReadersTakeTurnsHoldingSnapshots) {
    constexpr std::int64_t kLimit = 1 << 20;
    constexpr int kWrites = 200;  // about 80 KiB of log each: 16 MiB were the log never to start over
    const std::string path = directory.file("mail.sqlite").string();
    DatabasePool pool(path, {.label = "Test.Pool", .maximumReaderCount = 5, .logLimitBytes = kLimit}, runtime);
    blockOn(runtime.workers(), pool.write([](Connection& db) {
        db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, body BLOB)");
        for (int id = 0; id < 64; ++id) db.execute("INSERT INTO t (id, body) VALUES (:id, zeroblob(16384))", {{":id", id}});
    }));

    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t begun = 0;
    bool stop = false;
    std::atomic<int> failedReads{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) {
        readers.emplace_back([&] {
            try {
                Connection db(path, Connection::Mode::readOnly);
                for (bool stopping = false; !stopping;) {
                    db.execute("BEGIN");
                    (void)db.fetchInt64("SELECT count(*) FROM t");  // the snapshot is taken here
                    std::unique_lock lock(mutex);
                    const std::uint64_t mine = ++begun;
                    changed.notify_all();
                    changed.wait(lock, [&] { return begun > mine || stop; });
                    stopping = stop;
                    lock.unlock();
                    db.execute("COMMIT");
                }
            } catch (const SqliteError&) {
                ++failedReads;
                std::lock_guard lock(mutex);
                stop = true;  // the others stop taking turns rather than wait for this one
                changed.notify_all();
            }
        });
    }

    std::uintmax_t largest = 0;
    for (int write = 0; write < kWrites; ++write) {
        blockOn(runtime.workers(), pool.write([write](Connection& db) {
            for (int row = 0; row < 4; ++row) {
                db.execute("UPDATE t SET body = randomblob(16384) WHERE id = :id", {{":id", (write * 4 + row) % 64}});
            }
        }));
        largest = std::max(largest, std::filesystem::file_size(path + "-wal"));
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
        changed.notify_all();
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(failedReads.load(), 0);
    // Past twice the limit the writer waits for the readers as long as for any lock; the last
    // write before it can have taken the log that far and one write beyond.
    EXPECT_LT(largest, static_cast<std::uintmax_t>(2 * kLimit + (256 << 10))) << "the log grew to " << largest << " bytes";
    EXPECT_EQ(pool.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM t"); }), 64);
}

}  // namespace
}  // namespace velmo
