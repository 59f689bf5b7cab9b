// A practice search runs on every keystroke and again after every change of the mailbox, so one
// search of the standard practice mailbox (50,000 threads) must fit in one 60 Hz frame (16 ms) on
// one thread, rows read included. Typed searches are run a prefix at a time, as a user types
// them; each keystroke's time is the median of 21 runs of the search snapshot with all its rows
// read. The inbox list snapshot of the same mailbox, which walks the same profiles, is measured
// in the same run as the reference, since the machines are shared.
// Run by hand from the build folder (an optimised build).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_inbox_search.hpp"

namespace velmo::bench_synthetic_search {
namespace {

using SearchBenchClock = std::chrono::steady_clock;

constexpr int kRuns = 21;
constexpr double kFrameMilliseconds = 16.0;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds of one search with every row built; the row count keeps the work from being dropped.
double searchMilliseconds(const SyntheticInbox& inbox, const ThreadSearch& search, std::int64_t& rows) {
    ThreadQuery query;
    query.search = search;
    const auto start = SearchBenchClock::now();
    const auto snapshot = SyntheticInboxSearch::snapshot(inbox, query, search, {});
    for (const auto& section : snapshot.sections) {
        for (const auto& row : section.threads) rows += row.match && row.match->excerpt ? 2 : 1;
    }
    return std::chrono::duration<double, std::milli>(SearchBenchClock::now() - start).count();
}

// Every prefix of the text, as typed; returns the slowest keystroke's median.
double typeSearch(const SyntheticInbox& inbox, const std::string& text, std::int64_t& rows) {
    double slowest = 0;
    std::vector<double> medians;
    for (std::size_t length = 1; length <= text.size(); ++length) {
        const ThreadSearch search{.text = text.substr(0, length)};
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) times.push_back(searchMilliseconds(inbox, search, rows));
        medians.push_back(median(times));
        slowest = std::max(slowest, medians.back());
    }
    std::printf("  \"%s\": %zu keystrokes, median keystroke %.3f ms, slowest keystroke %.3f ms\n", text.c_str(),
                text.size(), median(medians), slowest);
    return slowest;
}

double inboxListMilliseconds(const SyntheticInbox& inbox, std::int64_t& rows) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = SearchBenchClock::now();
        const auto list = inbox.listSnapshot(ThreadQuery{});
        for (const auto& section : list.sections) rows += section.threads.count();
        times.push_back(std::chrono::duration<double, std::milli>(SearchBenchClock::now() - start).count());
    }
    return median(times);
}

}  // namespace

int benchMain(int, char**) {
    SyntheticInbox inbox(InboxScenario::standard, std::chrono::system_clock::now());
    std::int64_t rows = 0;
    const double reference = inboxListMilliseconds(inbox, rows);
    std::printf("reference: inbox list snapshot of 50,000 threads, median %.3f ms\n", reference);
    std::printf("search snapshots of 50,000 threads, all rows read:\n");
    double slowest = 0;
    for (const std::string text :
         {"budget for the quarter", "\"studio lease\" contract", "from:ada dinner", "in:work lisbon flights",
          "is:unread has:attachment", "to:linden invoice", "café über naïve"}) {
        slowest = std::max(slowest, typeSearch(inbox, text, rows));
    }
    std::printf("slowest keystroke %.3f ms: %s one 60 Hz frame (%.0f ms) (%lld rows read)\n", slowest,
                slowest <= kFrameMilliseconds ? "within" : "OVER", kFrameMilliseconds, static_cast<long long>(rows));
    return 0;
}

const BenchRegistration kRegistration{"bench_synthetic_search", benchMain};

}  // namespace velmo::bench_synthetic_search
