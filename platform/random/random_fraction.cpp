#include "platform/random/random_fraction.hpp"

#include <cstdint>
#include <random>

namespace velmo {

Random systemRandom() {
    return [] {
        // One source per thread: a random_device is not safe to share between threads.
        thread_local std::random_device source;
        std::uniform_int_distribution<std::uint64_t> draw(0, std::uint64_t{1} << 53);
        return static_cast<double>(draw(source)) * 0x1p-53;
    };
}

}  // namespace velmo
