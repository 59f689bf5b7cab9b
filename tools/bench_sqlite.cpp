// Write and read costs of the SQLite pool: one 10,000-row write transaction, and a point read
// through the pool beside the same prepared read done directly on a connection of its own, at
// 1 and 8 callers (threads), so the pool's own cost shows against SQLite's in one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/database_pool.hpp"

namespace velmo {
namespace {

constexpr std::string_view kCreate = "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT NOT NULL, body TEXT NOT NULL)";
constexpr std::string_view kInsert = "INSERT INTO item (id, name, body) VALUES (:id, :name, :body)";
constexpr std::string_view kPointRead = "SELECT name, body FROM item WHERE id = :id";
constexpr std::int64_t kRows = 10000;

struct Fixture {
    TemporaryDirectory directory;
    AsyncRuntime runtime{2, 8};
    DatabasePool pool{directory.file("bench.sqlite").string(), {"Bench", 5}, runtime};

    Fixture() {
        blockOn(runtime.workers(), pool.write([](Connection& db) { db.execute(kCreate); }));
    }

    void insertRows(std::int64_t first, std::int64_t count) {
        blockOn(runtime.workers(), pool.write([&](Connection& db) {
            for (std::int64_t id = first; id < first + count; ++id) {
                db.execute(kInsert, {{":id", id}, {":name", "Message " + std::to_string(id)},
                                     {":body", "A body of a typical short mail, a few words long."}});
            }
        }));
    }
};

// One file of kRows rows shared by the threads of a read benchmark, made by its first thread.
Fixture& readFixture() {
    static std::once_flag made;
    static std::unique_ptr<Fixture> fixture;
    std::call_once(made, [] {
        fixture = std::make_unique<Fixture>();
        fixture->insertRows(0, kRows);
    });
    return *fixture;
}

void WriteTransactionOf10000Rows(benchmark::State& state) {
    Fixture fixture;
    std::int64_t next = 0;
    for (auto _ : state) {
        fixture.insertRows(next, kRows);
        next += kRows;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(WriteTransactionOf10000Rows)->Unit(benchmark::kMillisecond);

void PointReadOnThePool(benchmark::State& state) {
    Fixture& fixture = readFixture();
    std::int64_t id = state.thread_index();
    for (auto _ : state) {
        auto name = fixture.pool.readSync([&](Connection& db) { return db.fetchText(kPointRead, {{":id", id}}); });
        benchmark::DoNotOptimize(name);
        id = (id + 7919) % kRows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointReadOnThePool)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8)->UseRealTime();

// The same read, prepared once, on a read-only connection each thread owns: SQLite's own cost.
void PointReadDirect(benchmark::State& state) {
    Fixture& fixture = readFixture();
    Connection connection(fixture.pool.path(), Connection::Mode::readOnly);
    std::int64_t id = state.thread_index();
    for (auto _ : state) {
        auto name = connection.fetchText(kPointRead, {{":id", id}});
        benchmark::DoNotOptimize(name);
        id = (id + 7919) % kRows;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PointReadDirect)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
}  // namespace velmo

BENCHMARK_MAIN();
