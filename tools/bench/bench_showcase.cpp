// The 312-message showcase thread: built cold (a key the cache has not seen, so every reply's quote
// and date are made) and fetched from the process-wide cache (the same key again), the median of
// 51 rounds each. Opening a showcase thread again must not pay for the build: the cached call has
// to be at least 20 times faster, and the program fails when it is not. Run by hand from the
// build folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "tools/bench/bench_registry.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/practice/synthetic_showcase.hpp"

namespace velmo::bench_showcase {
namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kRounds = 51;
constexpr double kRequiredSpeedUp = 20;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int benchMain(int, char**) {
    namespace Showcase = SyntheticShowcase;
    const Participant me{std::string(SyntheticInbox::holderName), "noor.halvorsen@example.com"};
    const auto newest = std::chrono::system_clock::now();

    std::vector<double> cold;
    std::vector<double> cached;
    std::size_t messages = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A new instant is a new key, so this call builds.
        const auto key = newest + std::chrono::seconds(round);
        const auto coldStart = BenchClock::now();
        const auto built = Showcase::thread(SyntheticThreadKind::largeThread, me, key);
        cold.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - coldStart).count());
        messages += built->messages.size();

        const auto cachedStart = BenchClock::now();
        const auto fetched = Showcase::thread(SyntheticThreadKind::largeThread, me, key);
        cached.push_back(std::chrono::duration<double, std::micro>(BenchClock::now() - cachedStart).count());
        messages += fetched->messages.size();
    }
    const double coldMedian = median(cold);
    const double cachedMedian = std::max(median(cached), 0.001);
    const double speedUp = coldMedian / cachedMedian;
    std::printf("312-message thread built cold: median %.1f us\n", coldMedian);
    std::printf("312-message thread from the cache: median %.3f us\n", cachedMedian);
    std::printf("cached call %.0f times faster (at least %.0f required; %zu messages read)\n", speedUp,
                kRequiredSpeedUp, messages);
    return speedUp >= kRequiredSpeedUp ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_showcase", benchMain};

}  // namespace velmo::bench_showcase
