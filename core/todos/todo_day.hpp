#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/calendar/calendar.hpp"
#include "platform/sqlite/sql_value.hpp"

namespace velmo {

// A calendar day without a time zone: it becomes a point in time only through the calendar the
// caller passes. Parsing keeps the month within 1 to 12 and the day within 1 to 31; a day made
// otherwise is taken as it is, and the calendar carries over what does not exist (30 February is
// 2 March).
struct TodoDay {
    std::int64_t year = 1970;
    std::int64_t month = 1;
    std::int64_t day = 1;

    // The day of `date` in the calendar; a component the calendar cannot give is 1970, 1 or 1.
    [[nodiscard]] static TodoDay of(Calendar::Date date, const Calendar& calendar) noexcept;
    // Pieces between "-" (empty ones dropped) that read as whole numbers, of which there must be
    // exactly three: year, month 1 to 12 and day 1 to 31. "2026--03-05" is a day, "2026-03" not.
    [[nodiscard]] static std::optional<TodoDay> parse(std::string_view text) noexcept;
    // The database form: a text, or a blob holding the text as UTF-8. Anything else, and text that
    // is no day, is no day, so a stored oddity never stops a read.
    [[nodiscard]] static std::optional<TodoDay> fromColumn(const SqlValue& value) noexcept;

    // "%04d-%02d-%02d": the text of the column, the JSON and the cloud record alike, which sorts
    // as the days do for the years 0 to 9999.
    [[nodiscard]] std::string description() const;
    [[nodiscard]] SqlValue columnValue() const { return description(); }

    // The start of the day in the calendar's zone; distantPast when the calendar cannot form it.
    [[nodiscard]] Calendar::Date date(const Calendar& calendar) const noexcept;
    // That minute of the day: a wall time a clock change skips is the first instant after the gap,
    // one it repeats is its first occurrence; the start of the day when the minute lies outside
    // 0 to 1439 or the calendar finds no such time.
    [[nodiscard]] Calendar::Date date(std::int64_t minute, const Calendar& calendar) const noexcept;
    // Whole days later (earlier when negative); this day's own start when the calendar cannot add.
    [[nodiscard]] TodoDay adding(std::int64_t days, const Calendar& calendar) const noexcept;
    // Whole days from this day to `other` (tomorrow is 1); 0 when the calendar gives no difference.
    [[nodiscard]] std::int64_t days(const TodoDay& other, const Calendar& calendar) const noexcept;

    auto operator<=>(const TodoDay&) const = default;
};

// What `date` gives for a day the calendar cannot place.
inline constexpr Calendar::Date kTodoDayDistantPast = Calendar::Date::min();

// A decoded value that is no day; what() is "Not a day: " and the text.
class TodoDayDecodingError : public std::runtime_error {
public:
    explicit TodoDayDecodingError(std::string_view text);
};

// A single string, the text form. Reading throws TodoDayDecodingError for any text that is not a
// day, and the JSON library's type_error for a value that is not a string.
void to_json(nlohmann::json& json, const TodoDay& day);
void from_json(const nlohmann::json& json, TodoDay& day);

}  // namespace velmo

template <>
struct std::hash<velmo::TodoDay> {
    std::size_t operator()(const velmo::TodoDay& day) const noexcept;
};
