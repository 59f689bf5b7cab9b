/*
 * Answers calendar questions for one time zone and locale with ICU's Gregorian calendar. Where
 * fields have to be read or moved, a method clones the shared prototype, sets the clone to the
 * date in ICU's milliseconds, and converts any resulting time back with a range check. Questions
 * that leave the calendar unchanged go to the prototype directly. ICU calls that take a status do
 * nothing once it holds a failure, so one check after a chain of them is enough. A failure comes
 * back as an empty optional or a plain fallback value.
 */
#include "platform/calendar/calendar.hpp"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace velmo {

struct Calendar::Prototype {
    // Only ever cloned: ICU calendars change state on every question, the clones do not share it.
    std::unique_ptr<icu::Calendar> calendar;
};

namespace {

using std::chrono::milliseconds;
using Date = Calendar::Date;

// Both limits are rounded inwards so that a millisecond count between them fits a Date. The one
// taken off the latest leaves room for the part below a millisecond that dateByAdding puts back.
constexpr std::int64_t kEarliestMilliseconds = std::chrono::ceil<milliseconds>(Date::min()).time_since_epoch().count();
constexpr std::int64_t kLatestMilliseconds =
    std::chrono::floor<milliseconds>(Date::max()).time_since_epoch().count() - 1;

UDate toUDate(Date date) noexcept {
    // Floor rather than truncation keeps dates before the epoch in order: half a millisecond
    // before it becomes -1, not 0.
    return static_cast<UDate>(std::chrono::floor<milliseconds>(date).time_since_epoch().count());
}

std::optional<Date> fromUDate(UDate value) noexcept {
    // The check has to come before the cast, since converting a NaN or an out-of-range double to
    // an integer is undefined.
    if (!std::isfinite(value) || value < static_cast<double>(kEarliestMilliseconds) ||
        value > static_cast<double>(kLatestMilliseconds)) {
        return std::nullopt;
    }
    return Date(std::chrono::duration_cast<Date::duration>(milliseconds(static_cast<std::int64_t>(value))));
}

UCalendarDateFields field(Calendar::Component unit) noexcept {
    switch (unit) {
        case Calendar::Component::year: return UCAL_YEAR;
        case Calendar::Component::month: return UCAL_MONTH;
        case Calendar::Component::day: return UCAL_DATE;
        // The 24-hour field; UCAL_HOUR would be the 12-hour one, which needs AM or PM beside it.
        case Calendar::Component::hour: return UCAL_HOUR_OF_DAY;
        case Calendar::Component::minute: return UCAL_MINUTE;
        case Calendar::Component::second: return UCAL_SECOND;
        case Calendar::Component::weekday: return UCAL_DAY_OF_WEEK;
        case Calendar::Component::weekOfYear: return UCAL_WEEK_OF_YEAR;
    }
    return UCAL_DATE;
}

// ICU counts months from 0.
int shown(Calendar::Component unit, int value) noexcept { return unit == Calendar::Component::month ? value + 1 : value; }

// The calendar adopts the zone, so the caller must give up its ownership of the pointer.
std::unique_ptr<icu::Calendar> makeGregorian(icu::TimeZone* zone, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, locale, status);
    if (U_FAILURE(status)) return nullptr;
    // Lenient fields roll over instead of failing: 32 January becomes 1 February. The choice for
    // skipped times below also depends on it.
    calendar->setLenient(true);
    // When clocks jump from 02:00 to 03:00, a request for 02:30 gives 03:00, the first moment
    // after the gap.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    // When clocks go back from 03:00 to 02:00, 02:30 occurs twice and the earlier one is taken.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

// The calendar with every field below `unit` reset to its start, so that it stands at the start of
// the day, month or year it stood in.
void resetBelow(icu::Calendar& calendar, Calendar::Component unit) {
    // From 17 June 15:40, a year goes back to 1 January, a month to 1 June and a day to 17 June,
    // each at 00:00. ICU's month 0 is January.
    if (unit == Calendar::Component::year) calendar.set(UCAL_MONTH, 0);
    if (unit == Calendar::Component::year || unit == Calendar::Component::month) calendar.set(UCAL_DATE, 1);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

}  // namespace

std::optional<Calendar> Calendar::gregorian(std::string_view timeZoneID, std::string_view localeID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneID.data(), static_cast<std::int32_t>(timeZoneID.size())))));
    icu::UnicodeString resolved;
    // ICU answers an ID it does not know with a special unknown zone that behaves like GMT.
    // Comparing the ID turns that into a refusal instead of wrong local times.
    if (zone == nullptr || zone->getID(resolved) == icu::UnicodeString::fromUTF8(UCAL_UNKNOWN_ZONE_ID)) return std::nullopt;
    // The copy supplies the terminating zero that a string_view does not promise.
    const icu::Locale locale(std::string(localeID).c_str());
    if (locale.isBogus()) return std::nullopt;
    auto calendar = makeGregorian(zone.release(), locale);
    if (calendar == nullptr) return std::nullopt;
    return Calendar(std::make_shared<const Prototype>(Prototype{std::move(calendar)}));
}

Calendar Calendar::current(std::string_view localeID) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    std::string name;
    if (zone != nullptr) zone->getID(id).toUTF8String(name);
    // The host's zone is passed on by its ID, so it gets the same check as a named one; if it is
    // refused, UTC is used.
    if (auto calendar = gregorian(name, localeID)) return *calendar;
    return *gregorian("UTC", localeID);
}

// Where a clock change skips midnight, the day starts at the first valid time, such as 01:00. If
// the conversion fails, the date comes back unchanged.
Date Calendar::startOfDay(Date date) const noexcept { return dateBySettingTime(0, 0, 0, date).value_or(date); }

std::optional<Date> Calendar::dateByAdding(Component unit, int value, Date date) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    // ICU pins the day to the target month, so 31 January plus one month is the last day of
    // February. Adding days keeps the wall clock time, while adding hours counts elapsed time.
    calendar->add(field(unit), value, status);
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto moved = fromUDate(result);
    if (!moved) return std::nullopt;
    // ICU works in whole milliseconds; what lies below them rides along unchanged. It is taken in
    // the date's own unit, since the floored millisecond of the earliest date lies outside it.
    auto below = date.time_since_epoch() % milliseconds(1);
    // The remainder takes the sign of the date, but toUDate rounded down. At -0.3 ms the floor is
    // -1 and the remainder -0.3 becomes 0.7, so an unmoved date adds up to -0.3 again.
    if (below < Date::duration::zero()) below += milliseconds(1);
    return *moved + below;
}

std::optional<Date> Calendar::dateFrom(const Components& components) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    // Without this, fields left out would keep the values of the prototype's own time. Cleared
    // ones fall back to 1 January 1970, 00:00.
    calendar->clear();
    // Sets only the fields that are given. The shift brings months to ICU's count from 0, so 3 for
    // March is stored as 2.
    const auto set = [&](UCalendarDateFields target, const std::optional<int>& value, int shift) {
        if (value) calendar->set(target, *value + shift);
    };
    set(UCAL_YEAR, components.year, 0);
    set(UCAL_MONTH, components.month, -1);
    set(UCAL_DATE, components.day, 0);
    set(UCAL_HOUR_OF_DAY, components.hour, 0);
    set(UCAL_MINUTE, components.minute, 0);
    set(UCAL_SECOND, components.second, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(result);
}

std::optional<Date> Calendar::dateBySettingTime(int hour, int minute, int second, Date date) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    // Milliseconds are cleared too, and the part below them is not put back, so the result stands
    // at the start of the given second.
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return fromUDate(result);
}

// Each field is read through a clone of its own; a field that cannot be read is 0.
Calendar::Components Calendar::components(Date date) const noexcept {
    return Components{component(Component::year, date),   component(Component::month, date),
                      component(Component::day, date),    component(Component::hour, date),
                      component(Component::minute, date), component(Component::second, date)};
}

int Calendar::component(Component unit, Date date) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return 0;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    // Reading a field makes ICU compute it from the time, which changes the calendar's state and
    // is why a clone is needed. Weekdays count from 1 for Sunday, and only months are shifted, by
    // shown().
    const int value = calendar->get(field(unit), status);
    return U_FAILURE(status) ? 0 : shown(unit, value);
}

std::optional<std::int64_t> Calendar::dayOfEra(Date date) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    // The local Julian day number, which steps at the zone's midnight.
    const std::int64_t day = calendar->get(UCAL_JULIAN_DAY, status);
    // The era is read before the fields are cleared, so that the count starts from 1 January of
    // year 1 in the date's own era.
    const int era = calendar->get(UCAL_ERA, status);
    calendar->clear();
    calendar->set(UCAL_ERA, era);
    calendar->set(UCAL_YEAR, 1);
    calendar->set(UCAL_MONTH, 0);
    calendar->set(UCAL_DATE, 1);
    const std::int64_t firstDay = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status)) return std::nullopt;
    // Adding 1 makes the era's first day number 1, not 0. Within an era, dates on neighbouring
    // local days differ by 1 even when a clock change makes the day shorter or longer.
    return day - firstDay + 1;
}

bool Calendar::isDateInWeekend(Date date) const noexcept {
    UErrorCode status = U_ZERO_ERROR;
    // Which days form the weekend follows from the locale. The date is passed as an argument, so
    // the prototype's own time stays as it is.
    const bool weekend = prototype_->calendar->isWeekend(toUDate(date), status);
    return U_SUCCESS(status) && weekend;
}

bool Calendar::isSameDay(Date first, Date second) const noexcept {
    // Compares local calendar fields, not elapsed time: 23:59 and 00:01 two minutes later are
    // different days.
    return component(Component::year, first) == component(Component::year, second) &&
           component(Component::month, first) == component(Component::month, second) &&
           component(Component::day, first) == component(Component::day, second);
}

// The interval ends where the next day, week, month or year starts, so neighbouring ones meet
// without a gap. A day with a clock change can last 23 or 25 hours. Other units have no interval
// here.
std::optional<Calendar::Interval> Calendar::dateInterval(Component unit, Date date) const noexcept {
    const bool isWeek = unit == Component::weekOfYear;
    if (unit != Component::day && !isWeek && unit != Component::month && unit != Component::year) return std::nullopt;
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(date), status);
    if (isWeek) {
        // Back to the week's first day by whole days, so the wall clock stays on midnight across
        // a clock change within the week.
        const int weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
        // With Monday (2) as first day, a Sunday (1) goes back (1 - 2 + 7) % 7 = 6 days and a
        // Monday 0. Adding 7 keeps the remainder from being negative.
        calendar->add(UCAL_DATE, -((weekday - calendar->getFirstDayOfWeek(status) + 7) % 7), status);
    }
    // Once the week's first day is reached, only its time has to be reset.
    const Component reset = isWeek ? Component::day : unit;
    resetBelow(*calendar, reset);
    const UDate start = calendar->getTime(status);
    calendar->add(isWeek ? UCAL_DATE : field(unit), isWeek ? 7 : 1, status);
    // Again, in case the start's midnight was skipped and moved the wall time off 00:00.
    resetBelow(*calendar, reset);
    const UDate end = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto startDate = fromUDate(start), endDate = fromUDate(end);
    // Near the ends of the range one bound may not fit a Date; then the whole interval is
    // withheld.
    if (!startDate || !endDate) return std::nullopt;
    return Interval{*startDate, *endDate};
}

int Calendar::firstWeekday() const noexcept {
    UErrorCode status = U_ZERO_ERROR;
    const int first = prototype_->calendar->getFirstDayOfWeek(status);
    // ICU counts weekdays from 1 for Sunday to 7 for Saturday, and the locale decides the first;
    // on failure it is Sunday.
    return U_SUCCESS(status) ? first : 1;
}

std::string Calendar::timeZoneID() const {
    icu::UnicodeString id;
    prototype_->calendar->getTimeZone().getID(id);
    std::string text;
    return id.toUTF8String(text);
}

std::optional<int> Calendar::difference(Component unit, Date from, Date to) const noexcept {
    std::unique_ptr<icu::Calendar> calendar(prototype_->calendar->clone());
    if (calendar == nullptr) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(from), status);
    // Counts whole units only: from 10 March 12:00 to 12 March 11:00 is 1 day. The count is
    // negative when the second date is earlier. ICU moves the calendar forward as it counts, so
    // this too works on a clone.
    const int count = calendar->fieldDifference(toUDate(to), field(unit), status);
    if (U_FAILURE(status)) return std::nullopt;
    return count;
}

}  // namespace velmo
