/*
 * Fixes the boundaries once from a reference time; startOfToday has to be initialised first, as
 * the other two start from it.
 */
#include "ui/listlayout/date_bucketer.hpp"

#include "platform/calendar/calendar.hpp"

namespace velmo {

DateBucketer::DateBucketer(Date now, const Calendar& calendar)
    : startOfToday(calendar.startOfDay(now)),
      startOfYesterday(calendar.dateByAdding(Calendar::Component::day, -1, startOfToday).value_or(startOfToday)),
      startOfWeek(startOfToday) {
    // Without an interval the start of today stays, and no date can then fall in this week.
    if (const auto week = calendar.dateInterval(Calendar::Component::weekOfYear, now)) startOfWeek = week->start;
}

}  // namespace velmo
