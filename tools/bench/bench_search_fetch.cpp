// One search fetch of the inbox's search over the 100,000-thread fixture mailbox with its bodies:
// the local search, up to 200 rows and their excerpts, all in one read, as a search run makes it
// after every change. The default word ("timeline") shows only in message bodies, so every row
// needs its body read and cut; aim: a median under 50 ms. Run by hand from the build folder:
//     ./bench_search_fetch [word] [threads] [folder]
// A folder given keeps the fixture's database there for the next run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/queries/local_search.hpp"
#include "core/queries/search_options.hpp"
#include "core/store/store.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/sources/synthetic_mailbox_seed.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_search_fetch.hpp"

namespace velmo::bench_search_fetch {
namespace {

using SearchBenchClock = std::chrono::steady_clock;

// An odd count, so the median is a real middle sample: index 25 of 51, with 25 samples on either
// side.
constexpr int kSearchFetchSamples = 51;
// Runs made before the clock starts, so that the cost of first-time work, such as reading pages
// not yet cached, stays out of the samples.
constexpr int kSearchFetchWarmUp = 3;
constexpr double kSearchFetchAimMilliseconds = 50;

// Takes the nearest rank in the sorted values, without interpolating. With 51 samples, 0.5 gives
// 25.5, cut to index 25; 0.9 gives 45.5, cut to 45; and 1.0 gives 50.5, cut to 50, the largest.
// The vector comes by value, so the caller's order is kept. It must hold at least one value, since
// size() - 1 is unsigned and wraps at zero.
double searchFetchPercentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

// Gives the times in the order they were taken. A value returned by the work is dropped inside the
// timed span, so freeing it counts too.
template <class Work>
std::vector<double> searchFetchSamples(Work work) {
    for (int i = 0; i < kSearchFetchWarmUp; ++i) work();
    std::vector<double> samples;
    samples.reserve(kSearchFetchSamples);
    for (int i = 0; i < kSearchFetchSamples; ++i) {
        const auto start = SearchBenchClock::now();
        work();
        samples.push_back(std::chrono::duration<double, std::milli>(SearchBenchClock::now() - start).count());
    }
    return samples;
}

int measureSearchFetch(const std::string& word, std::int64_t threads, const std::string& folder) {
    // Declared before the store, so it is destroyed after the store that may have its file in it.
    // With a folder given, it is made but holds nothing.
    TemporaryDirectory directory;
    Store store(folder.empty() ? directory.file("mail.sqlite").string() : folder + "/mail.sqlite");
    const auto now = std::chrono::system_clock::now();
    // Read after the store is opened, so the time printed is that of the generate call alone.
    const auto madeAt = SearchBenchClock::now();
    (void)blockOn(AsyncRuntime::shared().workers(), SyntheticMailboxSeed::generate(store, threads, 1, now));
    std::printf("fixture of %lld threads made in %.1f s\n", static_cast<long long>(threads),
                std::chrono::duration<double>(SearchBenchClock::now() - madeAt).count());

    ThreadQuery query;
    // The word and scope set here are also passed to the load call below; change them together, or
    // the two would describe different searches.
    query.search = ThreadSearch{word, SearchScope::allMail(), false};
    const auto fetchOnce = [&] {
        return store.readSync([&](Connection& db) {
            return StoreSearchFetch::load(db, query, word, SearchScope::allMail(), ActionLabels::gmail(),
                                          StoreSearchFetch::ProviderAnswer{}, true, std::chrono::system_clock::now());
        });
    };

    // The local search alone, as the fetch asks it, to tell its share from the rows' and excerpts'.
    const SearchQuery parsed(word);
    SearchOptions options;
    // One row past the fetch's own cap: 201 where the cap is 200.
    options.limit = static_cast<std::int64_t>(StoreSearchFetch::maxRows) + 1;
    options.listsNewest = true;
    const auto local = searchFetchSamples([&] {
        return store.readSync([&](Connection& db) {
            return LocalSearch::run(db, parsed, options, ActionLabels::gmail().trash, Timestamp::now());
        });
    });
    std::printf("local search alone: p50 %.2f ms\n", searchFetchPercentile(local, 0.5));

    // One fetch up front gives the rows that the next two measurements work on. If the word finds
    // nothing, both loop over empty lists and their medians say little.
    StoreSearchFetch last = fetchOnce();
    std::vector<ThreadID> ids;
    for (const ThreadSummary& row : last.rows) ids.push_back(row.id);
    // The mailbox is loaded again in each sample, so its cost is part of the rows' share.
    const auto rows = searchFetchSamples([&] {
        return store.readSync([&](Connection& db) {
            return StoreSearchFetch::rowsFor(ids, StoreMailbox::load(db), ActionLabels::gmail().trash, db).size();
        });
    });
    std::printf("rows alone: p50 %.2f ms\n", searchFetchPercentile(rows, 0.5));
    const std::vector<std::string> words = SearchHighlight::terms(parsed.terms, parsed.from);
    const auto excerpts = searchFetchSamples([&] {
        return store.readSync([&](Connection& db) {
            std::size_t found = 0;
            for (const ThreadSummary& row : last.rows) {
                // Excerpts are read one row at a time, all within one read, and those found are
                // counted.
                found += StoreSearchFetch::rowExcerpt(db, row, parsed, words, words, false).has_value() ? 1 : 0;
            }
            return found;
        });
    });
    std::printf("excerpts alone: p50 %.2f ms\n", searchFetchPercentile(excerpts, 0.5));

    // Each sample replaces the last result, so the counts printed below come from the final fetch.
    // Dropping the result before it is timed as well.
    const auto samples = searchFetchSamples([&] { last = fetchOnce(); });

    const auto withExcerpt = std::ranges::count_if(
        last.rows, [](const ThreadSummary& row) { return row.match && row.match->excerpt.has_value(); });
    const double p50 = searchFetchPercentile(samples, 0.5);
    std::printf("search \"%s\": %zu rows, %lld with an excerpt%s\n", word.c_str(), last.rows.size(),
                static_cast<long long>(withExcerpt), last.isTruncated ? ", truncated" : "");
    std::printf("fetch over %d samples: p50 %.2f ms, p90 %.2f ms, max %.2f ms (aim: p50 under %.0f ms) %s\n",
                kSearchFetchSamples, p50, searchFetchPercentile(samples, 0.9), searchFetchPercentile(samples, 1.0),
                kSearchFetchAimMilliseconds, p50 < kSearchFetchAimMilliseconds ? "ok" : "MISSED");
    // The exit status carries the verdict, so a script can act on it. A median of exactly 50 ms
    // counts as missed, as it does in the line printed.
    return p50 < kSearchFetchAimMilliseconds ? 0 : 1;
}

}  // namespace

// Arguments go by position: a folder can be given only after a word and a thread count.
int benchMain(int argc, char** argv) {
    const std::string word = argc > 1 ? argv[1] : "timeline";
    const std::int64_t threads = argc > 2 ? std::atoll(argv[2]) : 100'000;
    return measureSearchFetch(word, threads, argc > 3 ? argv[3] : "");
}

// Constructed at start-up, before main, which is when the name becomes known to the shared
// program.
const BenchRegistration kRegistration{"bench_search_fetch", benchMain};

}  // namespace velmo::bench_search_fetch
