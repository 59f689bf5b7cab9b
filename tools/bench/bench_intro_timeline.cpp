// What one frame of the intro film costs: IntroTimeline::frame over every display refresh of the
// full film at 120 Hz and of the reduced film, each frame timed in the calling thread's CPU time
// (a batch of ten per reading, as one frame is near the clock's resolution). Printed: the median
// and the 95th percentile per frame; the aim is a median under 20 µs. Run by hand from the build
// folder; the exit status says whether the aim held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/process/process_times.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/onboarding/intro_timeline.hpp"

namespace velmo::bench_intro_timeline {
namespace {

constexpr int kRefreshRate = 120;
constexpr int kBatch = 10;
constexpr double kAimMicroseconds = 20;

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Microseconds per frame over every refresh of the film, five passes.
std::vector<double> frameTimes(const IntroTimeline& timeline, std::size_t& shown) {
    std::vector<double> times;
    const int refreshes = static_cast<int>(timeline.duration() * kRefreshRate) + 1;
    for (int pass = 0; pass < 5; ++pass) {
        for (int refresh = 0; refresh < refreshes; ++refresh) {
            const double time = static_cast<double>(refresh) / kRefreshRate;
            const std::uint64_t start = threadCPUTimeNanoseconds();
            for (int i = 0; i < kBatch; ++i) shown += timeline.frame(time).miniatures.size();
            times.push_back(static_cast<double>(threadCPUTimeNanoseconds() - start) / 1e3 / kBatch);
        }
    }
    return times;
}

int benchMain(int, char**) {
    std::size_t shown = 0;
    bool held = true;
    for (const auto variant : {IntroTimeline::Variant::full, IntroTimeline::Variant::reduced}) {
        const IntroTimeline timeline{.variant = variant, .stage = {640, 560}};
        const std::vector<double> times = frameTimes(timeline, shown);
        const double median = percentile(times, 0.5);
        held = held && median < kAimMicroseconds;
        std::printf("intro timeline, %s film: %zu frames, per frame p50 %.2f µs, p95 %.2f µs (aim: p50 under %.0f µs)\n",
                    variant == IntroTimeline::Variant::full ? "full" : "reduced", times.size(), median,
                    percentile(times, 0.95), kAimMicroseconds);
    }
    std::printf("  (%zu miniatures drawn in all)\n", shown);
    return held ? 0 : 1;
}

}  // namespace

const BenchRegistration kRegistration{"bench_intro_timeline", benchMain};

}  // namespace velmo::bench_intro_timeline
