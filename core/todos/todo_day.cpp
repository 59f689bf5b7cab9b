/*
 * Converts a day between its three numbers, its text form and instants of a calendar. Everything
 * read from a column or from JSON passes through `parse`, and everything written comes from
 * `description`, so the storage forms cannot drift apart. Instants and day arithmetic rest on
 * `date(calendar)`, which reports a day it cannot place as `kTodoDayDistantPast` instead of
 * failing.
 */
#include "core/todos/todo_day.hpp"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/decimal_integer.hpp"
#include "platform/text/text_split.hpp"

namespace velmo {
namespace {

// The calendar counts in int; a value beyond it is a day the calendar cannot place.
std::optional<int> todoDayCalendarInt(std::int64_t value) noexcept {
    // Checked before the cast, which would otherwise wrap: year 9000000000 would silently become
    // 410065408.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

TodoDay TodoDay::of(Calendar::Date date, const Calendar& calendar) noexcept {
    // The calendar answers 0 for a component it cannot give; no year, month or day is 0.
    const auto orDefault = [](int value, std::int64_t fallback) { return value > 0 ? value : fallback; };
    return TodoDay{.year = orDefault(calendar.component(Calendar::Component::year, date), 1970),
                   .month = orDefault(calendar.component(Calendar::Component::month, date), 1),
                   .day = orDefault(calendar.component(Calendar::Component::day, date), 1)};
}

std::optional<TodoDay> TodoDay::parse(std::string_view text) noexcept {
    std::vector<std::int64_t> numbers;
    for (const std::string_view piece : splitText(text, '-')) {
        if (piece.empty()) continue;
        if (const auto number = decimalInteger(piece)) numbers.push_back(*number);
    }
    // The count must be settled before the pieces are indexed. "x-2026-03-05" passes, because "x"
    // was dropped above and three numbers remain.
    if (numbers.size() != 3) return std::nullopt;
    // The day is not checked against its month: "2026-02-31" is accepted and kept as written until
    // a calendar places it.
    if (numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31) return std::nullopt;
    return TodoDay{.year = numbers[0], .month = numbers[1], .day = numbers[2]};
}

std::optional<TodoDay> TodoDay::fromColumn(const SqlValue& value) noexcept {
    if (const auto* text = std::get_if<std::string>(&value)) return parse(*text);
    if (const auto* blob = std::get_if<Blob>(&value)) {
        const std::string bytes(blob->bytes.begin(), blob->bytes.end());
        return parse(bytes);
    }
    return std::nullopt;
}

std::string TodoDay::description() const {
    // Room for the widest values: three numbers of up to 20 characters, two hyphens and the
    // terminator take 63.
    char text[80];
    // The widths are minimums, so year 12 prints as "0012" and year 123456 in full.
    std::snprintf(text, sizeof text, "%04" PRId64 "-%02" PRId64 "-%02" PRId64, year, month, day);
    return text;
}

Calendar::Date TodoDay::date(const Calendar& calendar) const noexcept {
    const auto y = todoDayCalendarInt(year), m = todoDayCalendarInt(month), d = todoDayCalendarInt(day);
    if (!y || !m || !d) return kTodoDayDistantPast;
    return calendar.dateFrom({.year = *y, .month = *m, .day = *d, .hour = 0, .minute = 0, .second = 0})
        .value_or(kTodoDayDistantPast);
}

Calendar::Date TodoDay::date(std::int64_t minute, const Calendar& calendar) const noexcept {
    const Calendar::Date start = date(calendar);
    if (minute < 0 || minute > 1439) return start;
    // Minute 870 gives hour 14 and minute 30. These are set as a wall time, not added to the
    // start: on a day that loses an hour in the night, 870 elapsed minutes would end at 15:30.
    const int hour = static_cast<int>(minute / 60);
    const int minuteOfHour = static_cast<int>(minute % 60);
    return calendar.dateBySettingTime(hour, minuteOfHour, 0, start).value_or(start);
}

TodoDay TodoDay::adding(std::int64_t days, const Calendar& calendar) const noexcept {
    const Calendar::Date start = date(calendar);
    // A day the calendar cannot place (another device's year 123456) has no neighbours to move to.
    if (start == kTodoDayDistantPast) return *this;
    // A count beyond int leaves `moved` empty, so the result falls back to this day's start. That
    // still passes through the calendar, which turns 31 February 2026 into 3 March.
    const auto count = todoDayCalendarInt(days);
    const std::optional<Calendar::Date> moved =
        count ? calendar.dateByAdding(Calendar::Component::day, *count, start) : std::nullopt;
    return of(moved.value_or(start), calendar);
}

std::int64_t TodoDay::days(const TodoDay& other, const Calendar& calendar) const noexcept {
    // The order of the arguments sets the sign: a later `other` gives a positive count.
    return calendar.difference(Calendar::Component::day, date(calendar), other.date(calendar)).value_or(0);
}

TodoDayDecodingError::TodoDayDecodingError(std::string_view text)
    : std::runtime_error("Not a day: " + std::string(text)) {}

void to_json(nlohmann::json& json, const TodoDay& day) { json = day.description(); }

void from_json(const nlohmann::json& json, TodoDay& day) {
    // Throws the library's type_error for a value that is not a string, before any parsing.
    const auto& text = json.get_ref<const std::string&>();
    const auto parsed = TodoDay::parse(text);
    if (!parsed) throw TodoDayDecodingError(text);
    // Assigned only after parsing succeeded, so a throw leaves the caller's day unchanged.
    day = *parsed;
}

}  // namespace velmo

std::size_t std::hash<velmo::TodoDay>::operator()(const velmo::TodoDay& day) const noexcept {
    // Covers the same three fields that equality compares, so equal days hash alike.
    return velmo::hashFields(day.year, day.month, day.day);
}
