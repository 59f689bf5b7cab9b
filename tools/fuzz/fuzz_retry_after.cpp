// "Retry-After" values against any reading of the clock, the earliest and latest included.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/content/retry_after.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using std::chrono::system_clock;
    // The last eight bytes also give the time of reading, so that values from the tests stay whole.
    system_clock::rep ticks = 0;
    if (size >= sizeof ticks) std::memcpy(&ticks, data + size - sizeof ticks, sizeof ticks);
    const system_clock::time_point now{system_clock::duration(ticks)};

    const auto value = velmo::fuzz::text(data, size);
    for (const auto at : {now, system_clock::time_point::min(), system_clock::time_point::max(),
                          system_clock::time_point{}}) {
        if (const auto wait = velmo::parseRetryAfter(value, at)) {
            VELMO_FUZZ_EXPECT(*wait >= std::chrono::milliseconds::zero());
            // Callers add the wait to a system_clock time: it must fit that clock's duration.
            VELMO_FUZZ_EXPECT(*wait <= std::chrono::duration_cast<std::chrono::milliseconds>(system_clock::duration::max()));
        }
    }
    VELMO_FUZZ_EXPECT(!velmo::parseRetryAfter(std::nullopt, now));
    return 0;
}
