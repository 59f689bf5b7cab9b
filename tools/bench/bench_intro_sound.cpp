// What rendering the intro film's sound costs: IntroSound::render of the full film's cues with
// every layer at 44,100 Hz, as the film's start and the sound export do, eleven times in the
// calling thread's CPU time, and the WAV encoding of the result. Printed: the medians; the aim is
// a render under 300 ms in the optimised build. Run by hand from the build folder; the exit status
// says whether the aim held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/process/process_times.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/onboarding/intro_sound.hpp"

namespace velmo::bench_intro_sound {
namespace {

constexpr int kRenders = 11;
constexpr double kAimMilliseconds = 300;

double middle(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsSince(std::uint64_t start) {
    return static_cast<double>(threadCPUTimeNanoseconds() - start) / 1e6;
}

int benchMain(int, char**) {
    const IntroSoundCues cues = *IntroSoundCues::film(false, {640, 560});
    std::vector<double> renders;
    std::vector<double> encodings;
    std::size_t bytes = 0;
    for (int round = 0; round < kRenders; ++round) {
        std::uint64_t start = threadCPUTimeNanoseconds();
        const IntroSoundBuffer sound = IntroSound::render(cues, IntroSound::Layers::all, 44'100);
        renders.push_back(millisecondsSince(start));
        start = threadCPUTimeNanoseconds();
        bytes += sound.wavData().size();
        encodings.push_back(millisecondsSince(start));
    }
    const double render = middle(renders);
    std::printf("intro sound: full film at 44,100 Hz, %d renders: p50 %.1f ms (aim: under %.0f ms)\n", kRenders,
                render, kAimMilliseconds);
    std::printf("  WAV encoding: p50 %.1f ms (%zu bytes each)\n", middle(encodings), bytes / kRenders);
    return render < kAimMilliseconds ? 0 : 1;
}

}  // namespace

const BenchRegistration kRegistration{"bench_intro_sound", benchMain};

}  // namespace velmo::bench_intro_sound
