#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/listlayout/date_bucketer.hpp"

namespace velmo {

// The short time text at the right of a thread row, and the text of a future moment (a snooze's
// wake time, a scheduled send). Fixed to one reference time, calendar and locale; the list takes a
// new reference time with each layout, so its date groups and the row texts agree. The locale's
// formatters are made once here, never per row; copies, and formatters retimed with `at`, share
// them.
class RowTimeFormatter {
public:
    using Date = std::chrono::system_clock::time_point;

    RowTimeFormatter(Date now, Calendar calendar, Locale locale);
    // The same calendar, locale and formatters at another reference time.
    [[nodiscard]] RowTimeFormatter at(Date now) const;

    [[nodiscard]] Date now() const noexcept { return now_; }
    [[nodiscard]] const Calendar& calendar() const noexcept { return calendar_; }
    [[nodiscard]] const Locale& locale() const noexcept { return locale_; }
    [[nodiscard]] const DateBucketer& bucketer() const noexcept { return bucketer_; }
    // Whether both write with the same formatters, made once for their calendar and locale.
    [[nodiscard]] bool sharesFormatsWith(const RowTimeFormatter& other) const noexcept {
        return formats_ == other.formats_;
    }

    // Within the last hour the minutes ago ("1 min" to "59 min", never zero); otherwise by the
    // date's group: today's time, the weekday, or the day and month (with the year when it is
    // not now's year). A future date reads as today's.
    [[nodiscard]] std::string string(Date date) const;
    // Today or earlier: the time; one to six days ahead: weekday and time; further: day and month.
    [[nodiscard]] std::string wakeString(Date date) const;

private:
    struct Formats;

    Date now_;
    Calendar calendar_;
    Locale locale_;
    DateBucketer bucketer_;
    Calendar::Interval thisYear_;
    std::shared_ptr<const Formats> formats_;
};

}  // namespace velmo
