#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmo {

// The Gregorian calendar in one named time zone, with a region's week rules (the weekend), over
// ICU. Day boundaries, weekdays and wall-clock times are those of the zone. A wall time that a
// clock change skips resolves to the first instant after the gap; one that occurs twice resolves
// to its first occurrence. Components are numbered as people write them: month 1 to 12, weekday
// 1 (Sunday) to 7 (Saturday). Answers that fall outside what a `Date` holds (about the years
// 1678 to 2262) are absent. Copies share one immutable prototype, so any thread may use one.
class Calendar {
public:
    using Date = std::chrono::system_clock::time_point;

    enum class Component { year, month, day, hour, minute, second, weekday, weekOfYear };

    // A wall-clock reading; absent fields count as the start of their range when building a
    // date. Values out of their range carry over (minute 60 is the next hour, 30 February is
    // 2 March).
    struct Components {
        std::optional<int> year{}, month{}, day{}, hour{}, minute{}, second{};
        bool operator==(const Components&) const = default;
    };

    struct Interval {
        Date start{};
        Date end{};  // the start of the next interval
        bool operator==(const Interval&) const = default;
    };

    // Absent when the zone is not an IANA name (or "UTC") that ICU knows. `localeID` gives the
    // week rules only, as "en_US" or "he_IL".
    static std::optional<Calendar> gregorian(std::string_view timeZoneID, std::string_view localeID = "en_US");
    // The user's own: the zone ICU finds for this computer (TZ, else /etc/localtime), UTC when it
    // finds none.
    static Calendar current(std::string_view localeID = "en_US");

    // The first instant of the day that contains `date`; `date` itself where ICU cannot place it.
    [[nodiscard]] Date startOfDay(Date date) const noexcept;
    // Days, weeks, months and years keep the wall-clock time; hours, minutes and seconds are
    // elapsed time. A month past the end of the shorter month lands on its last day.
    [[nodiscard]] std::optional<Date> dateByAdding(Component unit, int value, Date date) const noexcept;
    [[nodiscard]] std::optional<Date> dateFrom(const Components& components) const noexcept;
    // That wall-clock time on the day that contains `date`.
    [[nodiscard]] std::optional<Date> dateBySettingTime(int hour, int minute, int second, Date date) const noexcept;

    // Year, month, day, hour, minute and second of `date`.
    [[nodiscard]] Components components(Date date) const noexcept;
    // One component of `date`; 0 where ICU cannot place it.
    [[nodiscard]] int component(Component unit, Date date) const noexcept;
    // The number of the day that contains `date`, counted from the first day of its era (day 1),
    // so consecutive days give consecutive numbers; absent where ICU cannot place it. The era
    // begins on 1 January of year 1 of the Julian calendar, as ICU's Gregorian calendar has it.
    [[nodiscard]] std::optional<std::int64_t> dayOfEra(Date date) const noexcept;
    [[nodiscard]] bool isDateInWeekend(Date date) const noexcept;
    [[nodiscard]] bool isSameDay(Date first, Date second) const noexcept;
    // The day, week, month or year that contains `date`; absent for any other unit. A week
    // (`weekOfYear`) starts at midnight of the locale's first weekday and lasts seven days.
    [[nodiscard]] std::optional<Interval> dateInterval(Component unit, Date date) const noexcept;
    // The weekday a week starts on in the locale given at construction: 1 (Sunday) to 7.
    [[nodiscard]] int firstWeekday() const noexcept;
    // The zone's name as ICU resolved it, so formatters can show times in the same zone.
    [[nodiscard]] std::string timeZoneID() const;
    // Whole units from `from` to `to` (negative when `to` is earlier).
    [[nodiscard]] std::optional<int> difference(Component unit, Date from, Date to) const noexcept;

private:
    struct Prototype;
    explicit Calendar(std::shared_ptr<const Prototype> prototype) noexcept : prototype_(std::move(prototype)) {}
    std::shared_ptr<const Prototype> prototype_;
};

}  // namespace velmo
