#include "core/content/retry_after.hpp"

#include "platform/text/utf8_text.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace velmo {
namespace {

using std::chrono::milliseconds;

// Callers add the wait to a system_clock time, so it must convert to that clock's duration.
constexpr milliseconds kLongestWait = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::duration::max());

milliseconds clampedWait(double waitMilliseconds) noexcept {
    if (!(waitMilliseconds < static_cast<double>(kLongestWait.count()))) return kLongestWait;
    const auto rounded = static_cast<std::int64_t>(std::round(std::max(waitMilliseconds, 0.0)));
    return milliseconds(std::min(rounded, kLongestWait.count()));
}

// strtod's syntax in the C locale whatever locale the application runs in (a desktop toolkit sets
// the user's, where the decimal mark may be a comma).
std::optional<double> parseNumber(const std::string& text) noexcept {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr)) return std::nullopt;
    // strtod would skip leading white space; here it makes the text no number.
    const char first = text.front();
    if (first == '\n' || first == '\v' || first == '\f' || first == '\r') return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& names, std::string_view name) noexcept {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::optional<int> twoDigits(std::string_view text, std::size_t at) noexcept {
    const char high = text[at];
    const char low = text[at + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
    return (high - '0') * 10 + (low - '0');
}

// The fixed HTTP date of RFC 9110 section 5.6.7, "Sun, 06 Nov 1994 08:49:37 GMT": English
// names, two-digit fields, a four-digit year and the zone GMT, nothing else.
std::optional<std::chrono::sys_seconds> parseHTTPDate(std::string_view text) noexcept {
    static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (text.size() != 29) return std::nullopt;
    if (indexOf(kDays, text.substr(0, 3)) < 0 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    const int month = indexOf(kMonths, text.substr(8, 3));
    const auto day = twoDigits(text, 5);
    const auto century = twoDigits(text, 12);
    const auto yearInCentury = twoDigits(text, 14);
    const auto hours = twoDigits(text, 17);
    const auto minutes = twoDigits(text, 20);
    const auto seconds = twoDigits(text, 23);
    if (month < 0 || !day || !century || !yearInCentury || !hours || !minutes || !seconds) return std::nullopt;
    if (*hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*century * 100 + *yearInCentury),
                                           std::chrono::month(static_cast<unsigned>(month + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(*hours) + std::chrono::minutes(*minutes) +
           std::chrono::seconds(*seconds);
}

// The distance from `now` to `date`, rounded half away from zero to whole milliseconds and
// counted in integers: a date centuries ahead does not fit a nanosecond count.
milliseconds retryAfterWaitUntil(std::chrono::sys_seconds date, std::chrono::system_clock::time_point now) noexcept {
    // Split by hand: floored to whole milliseconds, the earliest time points no longer fit the
    // clock's own unit, so `now` less its floor would overflow.
    const auto sinceEpoch = now.time_since_epoch();
    auto nowMilliseconds = std::chrono::duration_cast<milliseconds>(sinceEpoch);
    auto belowMillisecond =
        sinceEpoch - std::chrono::duration_cast<std::chrono::system_clock::duration>(nowMilliseconds);
    if (belowMillisecond < std::chrono::system_clock::duration::zero()) {
        nowMilliseconds -= milliseconds(1);
        belowMillisecond += milliseconds(1);
    }
    const std::int64_t whole =
        (std::chrono::duration_cast<milliseconds>(date.time_since_epoch()) - nowMilliseconds).count();
    if (whole <= 0) return milliseconds(0);
    // The exact wait is `whole` milliseconds less the part of a millisecond `now` is past.
    const std::int64_t rounded = belowMillisecond <= std::chrono::microseconds(500) ? whole : whole - 1;
    return std::min(milliseconds(rounded), kLongestWait);
}

}  // namespace

std::optional<milliseconds> parseRetryAfter(std::optional<std::string_view> value,
                                            std::chrono::system_clock::time_point now) noexcept {
    if (!value) return std::nullopt;
    const std::string_view trimmed = trimSpacesAndTabs(*value);
    if (trimmed.empty()) return std::nullopt;
    if (const auto number = parseNumber(std::string(trimmed)); number && std::isfinite(*number)) {
        return clampedWait(std::max(*number, 0.0) * 1000.0);
    }
    if (const auto date = parseHTTPDate(trimmed)) return retryAfterWaitUntil(*date, now);
    return std::nullopt;
}

}  // namespace velmo
