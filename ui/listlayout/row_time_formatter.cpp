#include "ui/listlayout/row_time_formatter.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/format/date_formatter.hpp"
#include "platform/format/number_formatter.hpp"

namespace velmo {

// Skeletons name the fields only; the locale orders them and chooses its separators. "j" is the
// hour with the locale's day period where it uses one.
struct RowTimeFormatter::Formats {
    DateFormatter time;
    DateFormatter weekday;
    DateFormatter weekdayTime;
    DateFormatter dayMonth;
    DateFormatter dayMonthYear;
    NumberFormatter minutes;
};

namespace {

using namespace std::chrono_literals;

// Years beyond what the calendar can place compare as never equal to now's.
Calendar::Interval yearInterval(const Calendar& calendar, RowTimeFormatter::Date now) {
    return calendar.dateInterval(Calendar::Component::year, now).value_or(Calendar::Interval{now, now});
}

}  // namespace

RowTimeFormatter::RowTimeFormatter(Date now, Calendar calendar, Locale locale)
    : now_(now),
      calendar_(std::move(calendar)),
      locale_(std::move(locale)),
      bucketer_(now_, calendar_),
      thisYear_(yearInterval(calendar_, now_)),
      formats_(std::make_shared<const Formats>(Formats{
          DateFormatter("jm", locale_, calendar_),
          DateFormatter("EEE", locale_, calendar_),
          DateFormatter("EEEjm", locale_, calendar_),
          DateFormatter("MMMd", locale_, calendar_),
          DateFormatter("yMMMd", locale_, calendar_),
          NumberFormatter::unit(NumberFormatter::Unit::minute, NumberFormatter::UnitWidth::abbreviated, locale_),
      })) {}

RowTimeFormatter RowTimeFormatter::at(Date now) const {
    RowTimeFormatter retimed(*this);
    retimed.now_ = now;
    retimed.bucketer_ = DateBucketer(now, calendar_);
    retimed.thisYear_ = yearInterval(calendar_, now);
    return retimed;
}

std::string RowTimeFormatter::string(Date date) const {
    // Compared by dates, not by an age, so a date far in the past cannot overflow the subtraction.
    if (date <= now_ && date > now_ - 1h) {
        // A thread from a few seconds ago shows one minute, never zero.
        const auto minutes = std::max<std::int64_t>(std::chrono::floor<std::chrono::minutes>(now_ - date).count(), 1);
        return formats_->minutes.string(minutes);
    }
    switch (bucketer_.bucket(date)) {
        case DateBucket::today: return formats_->time.string(date);
        case DateBucket::yesterday:
        case DateBucket::thisWeek: return formats_->weekday.string(date);
        case DateBucket::earlier: break;
    }
    const bool isThisYear = date >= thisYear_.start && date < thisYear_.end;
    return isThisYear ? formats_->dayMonth.string(date) : formats_->dayMonthYear.string(date);
}

std::string RowTimeFormatter::wakeString(Date date) const {
    const auto days = calendar_.difference(Calendar::Component::day, bucketer_.startOfToday, calendar_.startOfDay(date));
    if (!days || *days < 1) return formats_->time.string(date);
    if (*days > 6) return formats_->dayMonth.string(date);
    return formats_->weekdayTime.string(date);
}

}  // namespace velmo
