// One search fetch of the inbox's search over the 100,000-thread fixture mailbox with its bodies:
// the local search, up to 200 rows and their excerpts, all in one read, as a search run makes it
// after every change. The default word ("timeline") shows only in message bodies, so every row
// needs its body read and cut; aim: a median under 50 ms. Run by hand from the build folder:
//     ./bench_search_fetch [word] [threads]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/sources/store_inbox_fixture.hpp"
#include "ui/sources/store_search_fetch.hpp"

namespace velmo {
namespace {

using SearchBenchClock = std::chrono::steady_clock;

constexpr int kSearchFetchSamples = 51;
constexpr int kSearchFetchWarmUp = 3;
constexpr double kSearchFetchAimMilliseconds = 50;

double searchFetchPercentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

int measureSearchFetch(const std::string& word, std::int64_t threads) {
    TemporaryDirectory directory;
    Store store(directory.file("mail.sqlite").string());
    const auto now = std::chrono::system_clock::now();
    const auto madeAt = SearchBenchClock::now();
    (void)blockOn(AsyncRuntime::shared().workers(), StoreInboxFixture::generate(store, threads, 1, now));
    std::printf("fixture of %lld threads made in %.1f s\n", static_cast<long long>(threads),
                std::chrono::duration<double>(SearchBenchClock::now() - madeAt).count());

    ThreadQuery query;
    query.search = ThreadSearch{word, SearchScope::allMail(), false};
    const auto fetchOnce = [&] {
        return store.readSync([&](Connection& db) {
            return StoreSearchFetch::load(db, query, word, SearchScope::allMail(), ActionLabels::gmail(),
                                          StoreSearchFetch::ProviderAnswer{}, true, std::chrono::system_clock::now());
        });
    };

    StoreSearchFetch last;
    for (int i = 0; i < kSearchFetchWarmUp; ++i) last = fetchOnce();
    std::vector<double> samples;
    samples.reserve(kSearchFetchSamples);
    for (int i = 0; i < kSearchFetchSamples; ++i) {
        const auto start = SearchBenchClock::now();
        last = fetchOnce();
        samples.push_back(std::chrono::duration<double, std::milli>(SearchBenchClock::now() - start).count());
    }

    const auto excerpts = std::ranges::count_if(
        last.rows, [](const ThreadSummary& row) { return row.match && row.match->excerpt.has_value(); });
    const double p50 = searchFetchPercentile(samples, 0.5);
    std::printf("search \"%s\": %zu rows, %lld with an excerpt%s\n", word.c_str(), last.rows.size(),
                static_cast<long long>(excerpts), last.isTruncated ? ", truncated" : "");
    std::printf("fetch over %d samples: p50 %.2f ms, p90 %.2f ms, max %.2f ms (aim: p50 under %.0f ms) %s\n",
                kSearchFetchSamples, p50, searchFetchPercentile(samples, 0.9), searchFetchPercentile(samples, 1.0),
                kSearchFetchAimMilliseconds, p50 < kSearchFetchAimMilliseconds ? "ok" : "MISSED");
    return p50 < kSearchFetchAimMilliseconds ? 0 : 1;
}

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
    const std::string word = argc > 1 ? argv[1] : "timeline";
    const std::int64_t threads = argc > 2 ? std::atoll(argv[2]) : 100'000;
    return velmo::measureSearchFetch(word, threads);
}
