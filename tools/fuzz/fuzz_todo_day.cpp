// Due days as they arrive in stored columns and cloud records: a parsed day has a month of 1 to 12
// and a day of 1 to 31 and reads back from its own text, a blob reads as its text does, decoding
// a string throws only the day's own error, and the calendar conversions of any day
// give an answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/todos/todo_day.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const velmo::Calendar berlin = *velmo::Calendar::gregorian("Europe/Berlin");
    const auto text = velmo::fuzz::text(data, size);
    const auto day = velmo::TodoDay::parse(text);
    VELMO_FUZZ_EXPECT(velmo::TodoDay::fromColumn(velmo::Blob{{data, data + size}}) == day);
    VELMO_FUZZ_EXPECT(velmo::TodoDay::fromColumn(std::string(text)) == day);
    try {
        const auto decoded = nlohmann::json(std::string(text)).get<velmo::TodoDay>();
        VELMO_FUZZ_EXPECT(day && decoded == *day);
    } catch (const velmo::TodoDayDecodingError& error) {
        // what() is a C string, so the message reads only up to the text's first NUL.
        const std::string expected = "Not a day: " + std::string(text.substr(0, text.find('\0')));
        VELMO_FUZZ_EXPECT(!day && std::string(error.what()) == expected);
    }
    if (!day) return 0;
    VELMO_FUZZ_EXPECT(day->month >= 1 && day->month <= 12 && day->day >= 1 && day->day <= 31);
    VELMO_FUZZ_EXPECT(velmo::TodoDay::parse(day->description()) == day);
    const auto start = day->date(berlin);
    (void)day->date(static_cast<std::int64_t>(size) * 37 % 1500, berlin);
    const auto next = day->adding(1, berlin);
    if (start != velmo::kTodoDayDistantPast && day->year < 2200 && day->year > 1700) {
        VELMO_FUZZ_EXPECT(velmo::TodoDay::of(start, berlin).days(next, berlin) == 1);
    }
    return 0;
}
