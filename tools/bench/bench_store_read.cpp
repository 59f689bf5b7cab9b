// The store's asynchronous read against a raw one, on the fixture mailbox of 10,000 threads in a
// file store: one thread row read by its key, as the inbox reads a thread. The raw read is the
// same prepared statement on a read-only connection of its own per caller thread, called in a
// loop; the store's read is `co_await store.read(...)` from coroutines on the shared workers, the
// shape of the interface's calls. Callers read at widths of one, two and eight; eight callers are
// also set beside raw reads on five connections, as many as the store reads on at once.
//
// Each figure is measured in a process of its own, the raw reference and the store in alternating
// order from round to round, so that neither inherits the other's warm caches, heap or threads;
// each is the median of five rounds. Beside the throughput each prints the CPU time a read cost
// the process (all its threads), which is what the pool adds per read whatever the machine's
// width: a machine with fewer cores than callers shows it rather than the throughput. The aims:
// one caller within 3x of the raw read's time, eight callers within 1.5x of the raw throughput.
// The store reads on five connections at most, a sixth read waiting for one, so eight callers on
// eight cores or more cannot come within 1.6x of eight raw connections. Past five callers the
// bound is the hand-off, not the connections: one caller always waits, a free reader goes to the
// first waiter, so every read then parks for one and starts once a worker thread is woken for it,
// and a read whose worker cannot be lent goes to the blocking pool and back besides. On seven
// cores eight callers came to 110,000-135,000 reads a second, 5.8-6.4x the raw time and 4.7x that
// of raw reads on five connections, with 0.7 context switches a read (the raw threads: one in
// fifty reads). Lifted by hand, every worker lendable came to 3.6x the raw time, eight readers to
// 2.6x, and both to 1.5x; running the next waiting read on the thread that gives a reader back
// came to less than before, the cost being the waiter's wake-up rather than an idle reader.
// On fewer cores than callers the bound is the workers: a read runs in place only on a worker
// lent to it, and at most half the workers are lent, so that the interface's coroutines keep the
// rest; every other read goes to the blocking pool and back, two thread hand-offs, and finding
// fewer readers inside a transaction at once, it takes and drops the log's read lock with a system
// call more often than the raw threads do. On two cores, eight callers come to about 3.3x the raw
// time at 2.3x its CPU a read; with every worker lendable (the limit lifted by hand) they came to
// 1.1-1.6x. What the limit costs the window closes the run, an inbox page and a search alone,
// while a sync writes, and while eight callers read beside it.
// Run by hand from the build folder, pinned to the cores to measure on: taskset -c 0-7 ./bench_store_read
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/queries/inbox_query.hpp"
#include "core/queries/local_search.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/search_index_row.hpp"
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
constexpr int kWarmReads = 2'000;  // a caller's reads before the clock starts
constexpr int kRuns = 5;
constexpr int kStoreReaders = 5;  // the store's reader connections
// The store's readers keep 32 MiB of pages (database_pool.cpp); the raw connections get as many,
// so that the comparison is of the pool, not of two cache sizes.
constexpr const char* kRawCacheSize = "PRAGMA cache_size = -32768";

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

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& value) { return static_cast<double>(value.tv_sec) + value.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figure {
    double readsPerSecond = 0;
    double cpuMicrosecondsPerRead = 0;
};

// Reads over `callers` threads, each with its own read-only connection opened and warmed first.
Figure rawFigure(const std::string& path, int callers) {
    std::vector<std::unique_ptr<Connection>> connections;
    for (int caller = 0; caller < callers; ++caller) {
        connections.push_back(std::make_unique<Connection>(path, Connection::Mode::readOnly));
        connections.back()->execute(kRawCacheSize);
        for (int read = 0; read < kWarmReads; ++read) (void)readThread(*connections.back(), read);
    }
    std::vector<std::thread> threads;
    const double cpuStart = processCPUSeconds();
    const auto start = Clock::now();
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&db = *connections[static_cast<std::size_t>(caller)], caller] {
            std::int64_t sum = 0;
            for (int read = 0; read < kReadsPerCaller; ++read) sum += readThread(db, caller * kReadsPerCaller + read);
            if (sum == 0) std::printf("no thread read\n");
        });
    }
    for (auto& thread : threads) thread.join();
    const double seconds = secondsSince(start);
    const double reads = static_cast<double>(callers) * kReadsPerCaller;
    return {reads / seconds, 1e6 * (processCPUSeconds() - cpuStart) / reads};
}

asio::awaitable<void> storeReads(Store& store, int caller, int count) {
    std::int64_t sum = 0;
    for (int index = 0; index < count; ++index) {
        const int number = caller * kReadsPerCaller + index;
        auto read = [number](Connection& db) { return readThread(db, number); };
        sum += co_await store.read(read);
    }
    if (sum == 0) std::printf("no thread read\n");
}

// Runs `callers` coroutines on the shared workers at once, each started by a thread of its own.
void storeRound(Store& store, int callers, int count) {
    std::vector<std::thread> threads;
    for (int caller = 0; caller < callers; ++caller) {
        threads.emplace_back([&store, caller, count] {
            blockOn(AsyncRuntime::shared().workers(), storeReads(store, caller, count));
        });
    }
    for (auto& thread : threads) thread.join();
}

Figure storeFigure(const std::string& path, int callers) {
    Store store(path);
    storeRound(store, std::max(callers, kStoreReaders), kWarmReads);  // every reader opened and warm
    const double cpuStart = processCPUSeconds();
    const auto start = Clock::now();
    storeRound(store, callers, kReadsPerCaller);
    const double seconds = secondsSince(start);
    const double reads = static_cast<double>(callers) * kReadsPerCaller;
    return {reads / seconds, 1e6 * (processCPUSeconds() - cpuStart) / reads};
}

// One figure in a process of its own: this program again, asked to measure.
Figure measuredApart(const std::string& path, const char* kind, int callers) {
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) {
        std::fprintf(stderr, "bench_store_read: cannot find its own program\n");
        std::exit(1);
    }
    const std::string command = "'" + std::string(self.data(), static_cast<std::size_t>(length)) +
                                "' bench_store_read measure '" + path + "' " + kind + " " + std::to_string(callers);
    FILE* child = popen(command.c_str(), "r");
    Figure figure;
    if (!child || std::fscanf(child, "%lf %lf", &figure.readsPerSecond, &figure.cpuMicrosecondsPerRead) != 2) {
        std::fprintf(stderr, "bench_store_read: the measuring process gave no figure (%s)\n", command.c_str());
        std::exit(1);
    }
    if (pclose(child) != 0) {
        std::fprintf(stderr, "bench_store_read: the measuring process failed (%s)\n", command.c_str());
        std::exit(1);
    }
    return figure;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> rates;
    std::vector<double> cpu;
    void add(const Figure& figure) {
        rates.push_back(figure.readsPerSecond);
        cpu.push_back(figure.cpuMicrosecondsPerRead);
    }
};

void compare(const std::string& path, int callers, double aim) {
    Series raw, store, fewerRaw;
    std::vector<double> ratios, cpuRatios, fewerRatios;
    const bool beyondReaders = callers > kStoreReaders;
    for (int run = 0; run < kRuns; ++run) {
        // The raw reference first in even rounds, the store first in odd ones.
        Figure rawRun, storeRun;
        if (run % 2 == 0) {
            rawRun = measuredApart(path, "raw", callers);
            storeRun = measuredApart(path, "store", callers);
        } else {
            storeRun = measuredApart(path, "store", callers);
            rawRun = measuredApart(path, "raw", callers);
        }
        raw.add(rawRun);
        store.add(storeRun);
        ratios.push_back(rawRun.readsPerSecond / storeRun.readsPerSecond);
        cpuRatios.push_back(storeRun.cpuMicrosecondsPerRead / rawRun.cpuMicrosecondsPerRead);
        if (beyondReaders) {
            fewerRaw.add(measuredApart(path, "raw", kStoreReaders));
            fewerRatios.push_back(fewerRaw.rates.back() / storeRun.readsPerSecond);
        }
    }
    std::printf("  %d caller%s: raw %.0f reads/s (%.2f us a read, %.2f us CPU), co_await store.read %.0f reads/s "
                "(%.2f us, %.2f us CPU): %.2fx the raw read's time (aim: at most %.1fx), %.2fx its CPU a read\n",
                callers, callers == 1 ? "" : "s", median(raw.rates), 1e6 / median(raw.rates), median(raw.cpu),
                median(store.rates), 1e6 / median(store.rates), median(store.cpu), median(ratios), aim,
                median(cpuRatios));
    if (beyondReaders) {
        std::printf("    raw reads on %d connections, as many as the store's readers: %.0f reads/s; the store's "
                    "%d callers take %.2fx their time\n",
                    kStoreReaders, median(fewerRaw.rates), callers, median(fewerRatios));
    }
}

void populate(const std::string& path) {
    Store store(path);
    (void)blockOn(AsyncRuntime::shared().workers(),
                  SyntheticMailbox::populate(store, SyntheticMailbox::Options(kStoreReadThreads, 2, 1, 0.8, 250)));
    // The fixture writes no full-text rows; the window's search needs them.
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) { (void)SearchIndexRow::rebuild(db); }));
}

// What the readers cost the window: an inbox page and a search, each awaited from the workers as
// the interface awaits them, alone, while a write transaction follows another (a sync's slices
// of 200 thread rows), and while eight callers read beside that write.
constexpr int kWindowSamples = 101;
constexpr std::string_view kWindowSearch = "invoice";
constexpr std::string_view kSliceWrite =
    "UPDATE thread SET is_unread = 1 - is_unread WHERE rowid IN (SELECT rowid FROM thread WHERE rowid % 50 = :slice "
    "LIMIT 200)";

struct Percentiles {
    double median = 0;
    double p95 = 0;
};

Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 95 / 100]};
}

asio::awaitable<std::pair<Percentiles, Percentiles>> windowReads(Store& store) {
    InboxQuery page;
    page.stack = Stack::mustSee;
    page.limit = 50;
    SearchOptions options;
    options.limit = 201;
    std::vector<double> pages, searches;
    for (int sample = 0; sample < kWindowSamples; ++sample) {
        auto start = Clock::now();
        const auto rows = co_await store.read([&page](Connection& db) { return page.fetch(db).size(); });
        pages.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        start = Clock::now();
        const auto hits = co_await store.read([&options](Connection& db) {
            return LocalSearch::run(db, SearchQuery(kWindowSearch), options, "TRASH", SyntheticMailbox::referenceTime)
                .hits.size();
        });
        searches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (rows == 0 || hits == 0) std::printf("the window read nothing\n");
    }
    co_return std::pair{percentiles(pages), percentiles(searches)};
}

void windowFigures(const std::string& path) {
    Store store(path);
    storeRound(store, kStoreReaders, kWarmReads);
    const auto workers = AsyncRuntime::shared().workers();
    (void)blockOn(workers, windowReads(store));  // statements prepared, pages cached

    std::atomic<bool> stop{false};
    std::atomic<long> slices{0};
    std::thread writer;
    std::vector<std::thread> readers;
    const auto startWriter = [&] {
        writer = std::thread([&] {
            for (std::int64_t slice = 0; !stop; ++slice) {
                blockOn(workers, store.write([slice](Connection& db) { db.execute(kSliceWrite, {{":slice", slice % 50}}); }));
                ++slices;
            }
        });
    };
    const auto startReaders = [&] {
        for (int caller = 0; caller < 8; ++caller) {
            readers.emplace_back([&, caller] {
                while (!stop) blockOn(workers, storeReads(store, caller, 200));
            });
        }
    };
    const auto show = [](const char* when, const std::pair<Percentiles, Percentiles>& figures) {
        std::printf("    %-44s inbox page %.2f ms (p95 %.2f), search \"%s\" %.2f ms (p95 %.2f)\n", when,
                    figures.first.median, figures.first.p95, std::string(kWindowSearch).c_str(), figures.second.median,
                    figures.second.p95);
    };
    std::printf("  the window's reads, median and 95th percentile of %d:\n", kWindowSamples);
    show("alone", blockOn(workers, windowReads(store)));
    startWriter();
    show("while a sync writes", blockOn(workers, windowReads(store)));
    startReaders();
    show("while a sync writes and eight callers read", blockOn(workers, windowReads(store)));
    stop = true;
    writer.join();
    for (auto& reader : readers) reader.join();
    std::printf("    (%ld write transactions of 200 thread rows meanwhile)\n", slices.load());
}

}  // namespace

// "./bench_store_read fixture PATH" writes the fixture to PATH, "./bench_store_read measure
// PATH raw|store CALLERS" measures one figure on it, for a profiler, and "./bench_store_read
// window" takes the window's figures alone.
int benchMain(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "fixture") {
        populate(argv[2]);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "window") {
        TemporaryDirectory directory;
        const std::string path = directory.file("mail.sqlite").string();
        populate(path);
        windowFigures(path);
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "measure") {
        // A child of the run below: one figure, printed for the parent to read.
        const std::string kind = argv[3];
        const int callers = std::atoi(argv[4]);
        const Figure figure = kind == "raw" ? rawFigure(argv[2], callers) : storeFigure(argv[2], callers);
        std::printf("%.3f %.5f\n", figure.readsPerSecond, figure.cpuMicrosecondsPerRead);
        return 0;
    }
    TemporaryDirectory directory;
    const std::string path = directory.file("mail.sqlite").string();
    populate(path);
    std::printf("point read of one thread row, %d reads a caller, median of %d rounds, each figure in a process of "
                "its own, on %u cores\n",
                kReadsPerCaller, kRuns, AsyncRuntime::usableCores());
    compare(path, 1, 3.0);
    compare(path, 2, 1.5);
    compare(path, 8, 1.5);
    windowFigures(path);
    return 0;
}

const BenchRegistration kRegistration{"bench_store_read", benchMain};

}  // namespace velmo::bench_store_read
