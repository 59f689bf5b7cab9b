// The store's asynchronous read against a raw one, on the fixture mailbox of 10,000 threads in a
// file store: one thread row read by its key, as the inbox reads a thread. The raw read is the
// same prepared statement on a read-only connection of its own, called in a loop; the store's
// read is `co_await store.read(...)` from a coroutine on the shared workers, the shape of the
// interface's calls. One caller reads alone, then eight callers read at once (eight threads with a
// raw connection each, or eight coroutines over the store's readers). Each figure is the median of
// five runs, with its ratio to the raw read's (aim: within 3x for one caller, and eight callers
// within 1.5x of the raw throughput). The store reads on at most five connections at once, so the
// eight callers are also set beside five raw connections, the most its readers could give.
// Run by hand from the build folder: ./bench_store_read
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/store/mail_thread.hpp"
#include "core/store/store.hpp"
#include "core/store/synthetic_mailbox.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"

namespace velmo::bench_store_read {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kStoreReadThreads = 10'000;
constexpr int kReadsPerCaller = 20'000;
constexpr int kCallers = 8;
constexpr int kRuns = 5;
constexpr int kStoreReaders = 5;  // the store's reader connections

// The fixture's thread ids of its first account, spread over the account.
std::string threadIDOf(int read) {
    char id[16];
    std::snprintf(id, sizeof id, "t%06llx",
                  static_cast<unsigned long long>((read * 7919LL) % (kStoreReadThreads / 2)));
    return id;
}

std::int64_t readThread(Connection& db, int read) {
    const auto thread = MailThread::fetchOne(db, "fixture-account-1", threadIDOf(read));
    return thread ? thread->lastDate.milliseconds : 0;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads a second over `callers` threads, each with its own read-only connection.
double rawRate(const std::string& path, int callers) {
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&path, caller] {
            Connection db(path, Connection::Mode::readOnly);
            std::int64_t sum = 0;
            for (int read = 0; read < kReadsPerCaller; ++read) sum += readThread(db, caller * kReadsPerCaller + read);
            if (sum == 0) std::printf("no thread read\n");
        });
    }
    for (auto& thread : threads) thread.join();
    return callers * kReadsPerCaller / secondsSince(start);
}

asio::awaitable<void> storeReads(Store& store, int caller) {
    std::int64_t sum = 0;
    for (int index = 0; index < kReadsPerCaller; ++index) {
        const int number = caller * kReadsPerCaller + index;
        auto read = [number](Connection& db) { return readThread(db, number); };
        sum += co_await store.read(read);
    }
    if (sum == 0) std::printf("no thread read\n");
}

// Reads a second over `callers` coroutines on the shared workers, each started by a thread of its own.
double storeRate(Store& store, int callers) {
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&store, caller] { blockOn(AsyncRuntime::shared().workers(), storeReads(store, caller)); });
    }
    for (auto& thread : threads) thread.join();
    return callers * kReadsPerCaller / secondsSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void compare(const std::string& path, Store& store, int callers, double aim) {
    std::vector<double> raw, async, ratios, readerRaw, readerRatios;
    const bool beyondReaders = callers > kStoreReaders;
    for (int run = 0; run < kRuns; ++run) {
        raw.push_back(rawRate(path, callers));
        async.push_back(storeRate(store, callers));
        ratios.push_back(raw.back() / async.back());
        if (beyondReaders) {
            readerRaw.push_back(rawRate(path, kStoreReaders));
            readerRatios.push_back(readerRaw.back() / async.back());
        }
    }
    std::printf("  %d caller%s: raw %.0f reads/s (%.2f us a read), co_await store.read %.0f reads/s (%.2f us): "
                "%.2fx the raw read's time (aim: at most %.1fx)\n",
                callers, callers == 1 ? "" : "s", median(raw), 1e6 / median(raw), median(async), 1e6 / median(async),
                median(ratios), aim);
    if (beyondReaders) {
        std::printf("    raw reads on %d connections, as many as the store's readers: %.0f reads/s; the store's "
                    "%d callers take %.2fx their time\n",
                    kStoreReaders, median(readerRaw), callers, median(readerRatios));
    }
}

}  // namespace

int benchMain(int, char**) {
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    Store store(path);
    (void)blockOn(AsyncRuntime::shared().workers(),
                  SyntheticMailbox::populate(store, SyntheticMailbox::Options(kStoreReadThreads, 2, 1, 0.8, 250)));
    std::printf("point read of one thread row, %d reads a caller, median of %d runs\n", kReadsPerCaller, kRuns);
    compare(path, store, 1, 3.0);
    compare(path, store, kCallers, 1.5);
    return 0;
}

const BenchRegistration kRegistration{"bench_store_read", benchMain};

}  // namespace velmo::bench_store_read
