#include "platform/format/date_formatter.hpp"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <stdexcept>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {

struct DateFormatter::Implementation {
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::string pattern;
};

namespace {

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

DateFormatter::DateFormatter(std::string_view skeleton, const Locale& locale, const Calendar& calendar) {
    const icu::Locale icuLocale(locale.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    // The Gregorian calendar in the calendar's zone, whatever calendar the locale would choose.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(calendar.timeZoneID())));
    auto gregorian = std::make_unique<icu::GregorianCalendar>(zone.release(), icuLocale, status);
    if (U_FAILURE(status)) throw std::invalid_argument("no calendar for the locale");
    // ICU keeps the best pattern of each locale and skeleton in a cache of its own, so making a
    // formatter again for the same skeleton (each list rebuild does) is cheap.
    std::unique_ptr<icu::DateFormat> made(
        icu::DateFormat::createInstanceForSkeleton(gregorian.release(), unicode(skeleton), icuLocale, status));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get());
    if (U_FAILURE(status) || simple == nullptr) throw std::invalid_argument("no date pattern for the skeleton");
    std::unique_ptr<icu::SimpleDateFormat> format(simple);
    made.release();
    icu::UnicodeString best;
    simple->toPattern(best);
    std::string pattern;
    best.toUTF8String(pattern);
    implementation_ = std::make_shared<const Implementation>(Implementation{std::move(format), std::move(pattern)});
}

std::string DateFormatter::string(Date date) const {
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
    // Each call sets the time on a calendar of its own and the format itself is only read, so a
    // shared formatter answers several threads at once.
    std::unique_ptr<icu::Calendar> calendar(implementation_->format->getCalendar()->clone());
    UErrorCode status = U_ZERO_ERROR;
    if (calendar == nullptr) return {};
    calendar->setTime(static_cast<UDate>(milliseconds), status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    implementation_->format->format(*calendar, text, position);
    std::string result;
    return text.toUTF8String(result);
}

const std::string& DateFormatter::pattern() const noexcept { return implementation_->pattern; }

}  // namespace velmo
