// The store's write-ahead log under readers: the fixture mailbox of 54,000 threads (about 100,000
// messages) in a file store, one writer of a sync's slices (200 thread rows a transaction, as
// bench_store_read writes), at full speed and at one write every 50 ms, while eight callers read
// inbox pages through the store's pool of five readers. Readers that come and go hold some
// snapshot in the log at every moment; with no bound of ours the log never started over and its
// file kept every write. Each figure is printed beside its references of the same run: the writer
// alone (what SQLite's own checkpoints keep), and the readers with the pool's bound lifted (what
// they cost the log without it). Per case: the log file's largest size (sampled every 10 ms) and
// its size at the end, the writes and reads a second, and the longest write, which holds what the
// writer waited for the readers. The aim: the log within twice its limit with readers, at about
// the writes a second of the lifted case.
// On 15 busy cores, 20 s a case, 100,193 messages: the writer alone kept 5.3 MiB. With eight
// readers and the bound lifted the log grew to 3,287 MiB at full speed (134 writes a second) and
// to 490 MiB at a write every 50 ms; with the bound it stayed at 18.4 MiB and 17.2 MiB (16.6 and
// 16.0 at the end). The writer's waits for the readers cost it half its full speed (70 writes a
// second, the longest 129 ms) and 2 of its 20 paced writes a second; the readers read faster
// from the smaller log (143 reads a second against 96).
// Run by hand from the build folder: ./bench_store_log [SECONDS a case, 20 unless given]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/database_pool.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_store_log {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kThreads = 54'000;
constexpr int kReaders = 8;
constexpr int kStoreReaders = 5;  // the store's reader connections (core/store/store.cpp)
constexpr auto kSample = std::chrono::milliseconds(10);
constexpr auto kPacedWrite = std::chrono::milliseconds(50);
// Never reached: the bound lifted, as the pool was before it had one.
constexpr std::int64_t kLifted = std::numeric_limits<std::int64_t>::max() / 4;

constexpr std::string_view kSliceWrite =
    "UPDATE thread SET is_unread = 1 - is_unread WHERE rowid IN (SELECT rowid FROM thread WHERE rowid % 50 = :slice "
    "LIMIT 200)";
// An inbox page, its unread count and a walk of every message (as a search without its index
// does), one snapshot: a busy reader's few milliseconds.
constexpr std::string_view kPageRead = "SELECT rowid, is_unread FROM thread ORDER BY rowid DESC LIMIT 50 OFFSET :offset";
constexpr std::string_view kCountRead = "SELECT count(*) FROM thread WHERE is_unread = 1";
constexpr std::string_view kWalkRead = "SELECT count(*) FROM message WHERE body_state = 'loaded'";

double mebibytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

std::uintmax_t logSize(const std::string& path) {
    std::error_code missing;
    const auto size = std::filesystem::file_size(path + "-wal", missing);
    return missing ? 0 : size;
}

struct Case {
    const char* name;
    int readers;
    std::int64_t limit;
    bool paced;
};

void measure(const std::string& path, const Case& c, std::chrono::seconds length) {
    AsyncRuntime& runtime = AsyncRuntime::shared();
    const auto workers = runtime.workers();
    auto pool = std::make_unique<DatabasePool>(
        path, DatabasePool::Configuration{.label = "Bench.Store", .maximumReaderCount = kStoreReaders, .logLimitBytes = c.limit},
        runtime);
    std::atomic<bool> stop{false};
    std::atomic<long> writes{0};
    std::atomic<long> reads{0};
    double longestWrite = 0;
    std::thread writer([&] {
        for (std::int64_t slice = 0; !stop; ++slice) {
            const auto start = Clock::now();
            blockOn(workers, pool->write([slice](Connection& db) { db.execute(kSliceWrite, {{":slice", slice % 50}}); }));
            longestWrite = std::max(longestWrite, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            ++writes;
            if (c.paced) std::this_thread::sleep_until(start + kPacedWrite);
        }
    });
    std::vector<std::thread> readers;
    for (int caller = 0; caller < c.readers; ++caller) {
        readers.emplace_back([&, caller] {
            for (std::int64_t page = caller; !stop; page += kReaders) {
                blockOn(workers, pool->read([page](Connection& db) {
                    (void)db.fetchAll(kPageRead, {{":offset", (page % 200) * 50}}, [](const Row&) { return 0; });
                    (void)db.fetchInt64(kCountRead);
                    return db.fetchInt64(kWalkRead);
                }));
                ++reads;
            }
        });
    }
    std::uintmax_t largest = 0;
    const auto end = Clock::now() + length;
    while (Clock::now() < end) {
        largest = std::max(largest, logSize(path));
        std::this_thread::sleep_for(kSample);
    }
    stop = true;
    writer.join();
    for (auto& reader : readers) reader.join();
    const std::uintmax_t last = logSize(path);
    const double seconds = static_cast<double>(length.count());
    std::printf("  %-44s log largest %8.1f MiB, at the end %8.1f MiB; %7.0f writes/s, %8.0f reads/s, longest write "
                "%6.1f ms\n",
                c.name, mebibytes(largest), mebibytes(last), static_cast<double>(writes) / seconds,
                static_cast<double>(reads) / seconds, longestWrite);
    pool.reset();
    // Each case begins with an empty log: the next opening would otherwise start from this one's.
    Connection(path, Connection::Mode::readWrite).execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

int benchMain(int argc, char** argv) {
    const std::chrono::seconds length(argc > 1 ? std::max(1, std::atoi(argv[1])) : 20);
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    SyntheticMailbox::Summary summary;
    {
        Store store(path);
        summary = blockOn(AsyncRuntime::shared().workers(),
                          SyntheticMailbox::populate(store, SyntheticMailbox::Options(kThreads, 2, 1, 0.8, 250)));
    }
    Connection(path, Connection::Mode::readWrite).execute("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("store of %lld threads and %lld messages (%.0f MiB), %lld s a case, the log's limit %.0f MiB, on %u "
                "cores\n",
                static_cast<long long>(summary.threads), static_cast<long long>(summary.messages),
                mebibytes(std::filesystem::file_size(path)), static_cast<long long>(length.count()),
                mebibytes(DatabasePool::kDefaultLogLimitBytes), AsyncRuntime::usableCores());
    const std::int64_t limit = DatabasePool::kDefaultLogLimitBytes;
    const Case cases[] = {
        {"full speed, the writer alone", 0, limit, false},
        {"full speed, eight readers, the bound lifted", kReaders, kLifted, false},
        {"full speed, eight readers", kReaders, limit, false},
        {"a write every 50 ms, the writer alone", 0, limit, true},
        {"a write every 50 ms, eight readers, lifted", kReaders, kLifted, true},
        {"a write every 50 ms, eight readers", kReaders, limit, true},
    };
    for (const Case& c : cases) measure(path, c, length);
    return 0;
}

const BenchRegistration kRegistration{"bench_store_log", benchMain};

}  // namespace velmo::bench_store_log
