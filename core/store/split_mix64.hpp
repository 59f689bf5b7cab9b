#pragma once
#include <cstdint>

namespace velmo {

// The published SplitMix64 generator (Steele, Lea and Flood, "Fast splittable pseudorandom number
// generators", 2014). The fixture mailbox depends on every output bit, so the constants and the
// reductions below are part of its stored result.
struct SplitMix64 {
    std::uint64_t state = 0;

    static constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;

    // The generator's output function alone; keyed draws apply it to values of their own.
    static constexpr std::uint64_t mix(std::uint64_t z) noexcept {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::uint64_t next() noexcept {
        state += kGoldenGamma;
        return mix(state);
    }

    // Plain remainder of the full output, biased values kept.
    std::uint64_t next(std::uint64_t modulus) noexcept { return next() % modulus; }

    // The top 53 bits as a double in [0, 1).
    double fraction() noexcept { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    bool operator==(const SplitMix64&) const = default;
};

}  // namespace velmo
