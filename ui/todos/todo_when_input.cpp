#include "ui/todos/todo_when_input.hpp"

#include <algorithm>
#include <array>

#include "core/sending/snooze_time.hpp"
#include "core/todos/todo_day.hpp"
#include "core/todos/todo_wording.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::TodoWhenInput {
namespace {

constexpr int kTodoWhenMonday = 2;
constexpr std::array<std::string_view, 4> kTodoWhenUndatedWords{"no date", "none", "someday", "anytime"};

// The parts of a read phrase as a due time; the cases exclude each other, and a day or a time
// outranks an amount.
std::optional<TodoWhen> todoWhenOfPhrase(const SnoozeTime::Typed& typed, Date now, const Calendar& calendar) {
    const auto minuteOf = [](const SnoozeTime::ClockTime& time) -> std::int64_t { return time.hour * 60 + time.minute; };
    if (typed.day) {
        return TodoWhen::make(TodoDay::of(*typed.day, calendar),
                              typed.time ? std::optional(minuteOf(*typed.time)) : std::nullopt);
    }
    if (typed.time) {
        const auto due = SnoozeTime::nextOccurrence(typed.time->hour, typed.time->minute, calendar.startOfDay(now),
                                                    now, calendar);
        if (!due) return std::nullopt;
        // The minute as typed: a time a clock change skips is still the time the user named.
        return TodoWhen::make(TodoDay::of(*due, calendar), minuteOf(*typed.time));
    }
    if (typed.offset) {
        const Calendar::Components reading = calendar.components(*typed.offset);
        return TodoWhen::make(TodoDay::of(*typed.offset, calendar),
                              reading.hour.value_or(0) * 60 + reading.minute.value_or(0));
    }
    return std::nullopt;
}

}  // namespace

std::vector<Preset> presets(Date now, const Calendar& calendar) {
    const TodoDay today = TodoDay::of(now, calendar);
    const int nextMonday = SnoozeTime::daysUntil(kTodoWhenMonday, now, calendar);
    return {
        {Preset::ID::today, std::string(TodoWording::kToday), TodoWhen::make(today)},
        {Preset::ID::tomorrow, std::string(TodoWording::kTomorrow), TodoWhen::make(today.adding(1, calendar))},
        {Preset::ID::nextWeek, std::string(TodoWording::kNextWeek), TodoWhen::make(today.adding(nextMonday, calendar))},
        {Preset::ID::noDate, std::string(TodoWording::kNoDate), TodoWhen::none()},
    };
}

std::optional<TodoWhen> parse(std::string_view text, Date now, const Calendar& calendar) {
    const std::string_view trimmed = trimWhitespaceAndNewlines(text);
    if (trimmed.empty()) return std::nullopt;
    const std::string lowered = lowercased(trimmed);
    if (std::find(kTodoWhenUndatedWords.begin(), kTodoWhenUndatedWords.end(), lowered) != kTodoWhenUndatedWords.end()) {
        return TodoWhen::none();
    }
    const auto typed = SnoozeTime::interpret(trimmed, now, calendar);
    if (!typed) return std::nullopt;
    const auto when = todoWhenOfPhrase(*typed, now, calendar);
    // A day gone by is refused rather than kept, so a typo cannot file a to-do as long overdue.
    if (!when || *when->day() < TodoDay::of(now, calendar)) return std::nullopt;
    return when;
}

}  // namespace velmo::TodoWhenInput

std::size_t std::hash<velmo::TodoWhenInput::Preset>::operator()(const velmo::TodoWhenInput::Preset& preset) const noexcept {
    return velmo::hashFields(velmo::rawValue(preset.id), preset.title, preset.when);
}
