#pragma once
#include <chrono>

#include "ui/listlayout/date_bucket.hpp"

namespace velmo {

class Calendar;

// The day boundaries the list groups its threads by, fixed when made from the reference time and
// the user's calendar; a new day needs a new bucketer.
struct DateBucketer {
    using Date = std::chrono::system_clock::time_point;

    DateBucketer(Date now, const Calendar& calendar);

    Date startOfToday;
    // One calendar day before today's start; today's start where the calendar cannot tell.
    Date startOfYesterday;
    // The start of the week (from the calendar's first weekday) that holds now; today's start
    // where the calendar cannot tell.
    Date startOfWeek;

    // At-or-after tests in the order today, yesterday, this week: a date at midnight belongs to
    // the day it begins, a future date is today, and on a week's first two days yesterday wins.
    [[nodiscard]] DateBucket bucket(Date date) const noexcept {
        if (date >= startOfToday) return DateBucket::today;
        if (date >= startOfYesterday) return DateBucket::yesterday;
        if (date >= startOfWeek) return DateBucket::thisWeek;
        return DateBucket::earlier;
    }
};

}  // namespace velmo
