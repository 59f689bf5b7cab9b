#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace velmo {

class Calendar;
class Locale;

// Dates written the way a locale writes the fields of a skeleton: the skeleton names the fields
// and their widths (ICU's pattern letters, e.g. "jm" hour and minute with the locale's day period
// where it uses one, "EEE" abbreviated weekday, "MMMd" day and abbreviated month, "yMMMd" with
// the year), and the locale decides their order, separators and words. Times are those of the
// calendar's zone. The best pattern is found once, at construction, so make a formatter once and
// keep it for every date it writes. Copies share it; `string` may be called from any thread.
class DateFormatter {
public:
    using Date = std::chrono::system_clock::time_point;

    // Throws std::invalid_argument when ICU cannot make a pattern of the skeleton.
    DateFormatter(std::string_view skeleton, const Locale& locale, const Calendar& calendar);

    [[nodiscard]] std::string string(Date date) const;
    // The locale's pattern for the skeleton ("h:mm a" for "jm" in en_US).
    [[nodiscard]] const std::string& pattern() const noexcept;

private:
    struct Implementation;
    std::shared_ptr<const Implementation> implementation_;
};

}  // namespace velmo
