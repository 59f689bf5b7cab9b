// Typed time phrases against any reading of the clock: an answer lies strictly after it, a
// reading names at least one of day, time and offset, and a clock time stays on the clock. A
// to-do's typed due day comes from a reading and is never before the day of the clock.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/sending/snooze_time.hpp"
#include "core/todos/todo_day.hpp"
#include "tools/fuzz/fuzz_contract.hpp"
#include "ui/todos/todo_when_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using std::chrono::system_clock;
    static const velmo::Calendar berlin = *velmo::Calendar::gregorian("Europe/Berlin");
    // The last eight bytes also give the time of reading, so that phrases from the tests stay whole.
    system_clock::rep ticks = 0;
    if (size >= sizeof ticks) std::memcpy(&ticks, data + size - sizeof ticks, sizeof ticks);
    const system_clock::time_point now{system_clock::duration(ticks)};

    const auto phrase = velmo::fuzz::text(data, size);
    for (const auto at : {now, system_clock::time_point{}, system_clock::time_point::max()}) {
        const auto typed = velmo::SnoozeTime::interpret(phrase, at, berlin);
        if (typed) {
            VELMO_FUZZ_EXPECT(typed->day || typed->time || typed->offset);
            if (typed->time) {
                VELMO_FUZZ_EXPECT(typed->time->hour >= 0 && typed->time->hour <= 23);
                VELMO_FUZZ_EXPECT(typed->time->minute >= 0 && typed->time->minute <= 59);
            }
        }
        const auto resolved = velmo::SnoozeTime::parse(phrase, at, berlin);
        if (resolved) {
            VELMO_FUZZ_EXPECT(typed);
            VELMO_FUZZ_EXPECT(*resolved > at);
        }
        const auto due = velmo::TodoWhenInput::parse(phrase, at, berlin);
        if (due && due->day()) {
            VELMO_FUZZ_EXPECT(typed);
            VELMO_FUZZ_EXPECT(*due->day() >= velmo::TodoDay::of(at, berlin));
        }
    }
    return 0;
}
