#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/todos/todo_when.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

class Calendar;

// What the user picks or types in a to-do's When field, as a due time. Pure functions of the
// current instant and the caller's calendar; nothing reads a clock.
namespace TodoWhenInput {

using Date = std::chrono::system_clock::time_point;

// One ready-made choice; presets never carry a minute.
struct Preset {
    enum class ID { today, tomorrow, nextWeek, noDate };

    ID id{};
    std::string title{};
    TodoWhen when{};

    bool operator==(const Preset&) const = default;
};

// Today, Tomorrow, Next week (always the first Monday after today, whatever day the calendar's
// week starts on) and No date, in that order.
[[nodiscard]] std::vector<Preset> presets(Date now, const Calendar& calendar);

// A typed due day: "no date", "none", "someday" or "anytime" in any letter case is no day;
// anything else is read as a typed time phrase (SnoozeTime::interpret). A phrase's day keeps its
// time as the minute; a time alone is its next occurrence after `now`; an amount of minutes or
// hours is that moment's day and minute. None for blank or unreadable text and for a past day.
[[nodiscard]] std::optional<TodoWhen> parse(std::string_view text, Date now, const Calendar& calendar);

}  // namespace TodoWhenInput

template <>
struct RawNames<TodoWhenInput::Preset::ID> {
    using ID = TodoWhenInput::Preset::ID;
    static constexpr std::pair<ID, std::string_view> table[] = {
        {ID::today, "today"},
        {ID::tomorrow, "tomorrow"},
        {ID::nextWeek, "nextWeek"},
        {ID::noDate, "noDate"},
    };
};

}  // namespace velmo

template <>
struct std::hash<velmo::TodoWhenInput::Preset> {
    std::size_t operator()(const velmo::TodoWhenInput::Preset& preset) const noexcept;
};
