#include "platform/format/number_formatter.hpp"

#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <algorithm>
#include <utility>

#include "platform/format/locale.hpp"

namespace velmo {

// ICU's localized number formatters are immutable and safe to use from several threads.
struct NumberFormatter::Implementation {
    icu::number::LocalizedNumberFormatter format;
};

namespace {

namespace number = icu::number;

icu::MeasureUnit measureUnit(NumberFormatter::Unit unit) {
    using Unit = NumberFormatter::Unit;
    switch (unit) {
        case Unit::second: return icu::MeasureUnit::getSecond();
        case Unit::minute: return icu::MeasureUnit::getMinute();
        case Unit::hour: return icu::MeasureUnit::getHour();
        case Unit::day: return icu::MeasureUnit::getDay();
        case Unit::byte: return icu::MeasureUnit::getByte();
        case Unit::kilobyte: return icu::MeasureUnit::getKilobyte();
        case Unit::megabyte: return icu::MeasureUnit::getMegabyte();
        case Unit::gigabyte: return icu::MeasureUnit::getGigabyte();
        case Unit::terabyte: return icu::MeasureUnit::getTerabyte();
    }
    return icu::MeasureUnit::getMinute();
}

UNumberUnitWidth unitWidth(NumberFormatter::UnitWidth width) {
    switch (width) {
        case NumberFormatter::UnitWidth::narrow: return UNUM_UNIT_WIDTH_NARROW;
        case NumberFormatter::UnitWidth::abbreviated: return UNUM_UNIT_WIDTH_SHORT;
        case NumberFormatter::UnitWidth::wide: return UNUM_UNIT_WIDTH_FULL_NAME;
    }
    return UNUM_UNIT_WIDTH_SHORT;
}

std::string utf8(const number::FormattedNumber& formatted) {
    UErrorCode status = U_ZERO_ERROR;
    std::string text;
    formatted.toString(status).toUTF8String(text);
    return U_SUCCESS(status) ? text : std::string();
}

}  // namespace

NumberFormatter::NumberFormatter(std::shared_ptr<const Implementation> implementation) noexcept
    : implementation_(std::move(implementation)) {}

NumberFormatter NumberFormatter::integer(const Locale& locale) {
    auto format = number::NumberFormatter::withLocale(icu::Locale(locale.identifier().c_str()))
                      .precision(number::Precision::integer())
                      .roundingMode(UNUM_ROUND_HALFEVEN)
                      .grouping(UNUM_GROUPING_AUTO);
    return NumberFormatter(std::make_shared<const Implementation>(Implementation{std::move(format)}));
}

NumberFormatter NumberFormatter::unit(Unit unit, UnitWidth width, const Locale& locale, int maximumFractionDigits) {
    auto format = number::NumberFormatter::withLocale(icu::Locale(locale.identifier().c_str()))
                      .unit(measureUnit(unit))
                      .unitWidth(unitWidth(width))
                      .precision(number::Precision::maxFraction(std::clamp(maximumFractionDigits, 0, 15)))
                      .grouping(UNUM_GROUPING_AUTO);
    return NumberFormatter(std::make_shared<const Implementation>(Implementation{std::move(format)}));
}

std::string NumberFormatter::string(std::int64_t value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = implementation_->format.formatInt(value, status);
    return U_SUCCESS(status) ? utf8(formatted) : std::string();
}

std::string NumberFormatter::string(double value) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = implementation_->format.formatDouble(value, status);
    return U_SUCCESS(status) ? utf8(formatted) : std::string();
}

}  // namespace velmo
