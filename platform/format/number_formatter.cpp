/*
 * Writes numbers through ICU in one of two ways: a localized formatter for integers, units and
 * percentages, or spell-out rules for words. Each factory builds an Implementation that is shared
 * as const afterwards, and string picks the way by whether its format is set. ICU failures do not
 * throw; they end as an empty string.
 */
#include "platform/format/number_formatter.hpp"

#include <unicode/measunit.h>
#include <unicode/nounit.h>
#include <unicode/numberformatter.h>
#include <unicode/rbnf.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/format/locale.hpp"

namespace velmo {

// ICU's localized number formatters are immutable and safe to use from several threads. Its
// spell-out rules come only as a classic Format, which ICU does not promise to share between
// threads, so calls on it take the lock.
struct NumberFormatter::Implementation {
    // Set by the integer, unit and percent factories. Left empty by spelledOut, which is how
    // string knows to go to spelled instead.
    std::optional<icu::number::LocalizedNumberFormatter> format;
    std::unique_ptr<icu::RuleBasedNumberFormat> spellOut;
    // Mutable because spelled is const and the Implementation is shared as const, yet must still
    // lock.
    mutable std::mutex spellOutLock;

    [[nodiscard]] static std::shared_ptr<const Implementation> of(icu::number::LocalizedNumberFormatter format) {
        auto implementation = std::make_shared<Implementation>();
        implementation->format.emplace(std::move(format));
        return implementation;
    }
    [[nodiscard]] std::string spelled(double value) const;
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
    // Reached only by a value outside the enumerators, such as one made by a cast.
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
    // The status is read after the conversion, so a failed toString gives an empty string whatever
    // text holds.
    return U_SUCCESS(status) ? text : std::string();
}

}  // namespace

std::string NumberFormatter::Implementation::spelled(double value) const {
    // Null when ICU could not load the rules for the locale; the answer is then empty.
    if (!spellOut) return {};
    icu::UnicodeString text;
    {
        // The lock covers the format call alone. The text is local, so turning it into UTF-8 needs
        // no lock.
        std::lock_guard lock(spellOutLock);
        // nearbyint follows the current rounding mode, by default half to even: 2.5 is spelled as
        // two and 3.5 as four.
        spellOut->format(std::nearbyint(value), text);
    }
    std::string result;
    text.toUTF8String(result);
    return result;
}

NumberFormatter::NumberFormatter(std::shared_ptr<const Implementation> implementation) noexcept
    : implementation_(std::move(implementation)) {}

NumberFormatter NumberFormatter::integer(const Locale& locale) {
    auto format = number::NumberFormatter::withLocale(icu::Locale(locale.identifier().c_str()))
                      .precision(number::Precision::integer())
                      .roundingMode(UNUM_ROUND_HALFEVEN)
                      .grouping(UNUM_GROUPING_AUTO);
    return NumberFormatter(Implementation::of(std::move(format)));
}

// The amount is written in the unit given and never converted to a larger one. The digit limit is
// clamped to 0 to 15, so -1 acts as 0 and 20 as 15. No rounding mode is set, which leaves ICU's
// half to even: 1.25 with one digit gives 1.2.
NumberFormatter NumberFormatter::unit(Unit unit, UnitWidth width, const Locale& locale, int maximumFractionDigits) {
    auto format = number::NumberFormatter::withLocale(icu::Locale(locale.identifier().c_str()))
                      .unit(measureUnit(unit))
                      .unitWidth(unitWidth(width))
                      .precision(number::Precision::maxFraction(std::clamp(maximumFractionDigits, 0, 15)))
                      .grouping(UNUM_GROUPING_AUTO);
    return NumberFormatter(Implementation::of(std::move(format)));
}

// The percent unit only adds the sign, so the scale multiplies by 100 first. Rounding comes after
// that: 0.999 becomes 99.9 and then 100, and without the scale 0.42 would round to 0.
NumberFormatter NumberFormatter::percent(const Locale& locale) {
    auto format = number::NumberFormatter::withLocale(icu::Locale(locale.identifier().c_str()))
                      .unit(icu::NoUnit::percent())
                      .scale(number::Scale::powerOfTen(2))
                      .precision(number::Precision::integer())
                      .roundingMode(UNUM_ROUND_HALFEVEN)
                      .grouping(UNUM_GROUPING_AUTO);
    return NumberFormatter(Implementation::of(std::move(format)));
}

NumberFormatter NumberFormatter::spelledOut(const Locale& locale) {
    auto implementation = std::make_shared<Implementation>();
    UErrorCode status = U_ZERO_ERROR;
    auto rules = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT,
                                                              icu::Locale(locale.identifier().c_str()), status);
    // Rules from a failed construction are dropped, so spelled finds null and never calls a
    // half-made formatter.
    if (U_SUCCESS(status)) implementation->spellOut = std::move(rules);
    return NumberFormatter(std::move(implementation));
}

std::string NumberFormatter::string(std::int64_t value) const {
    if (!implementation_->format) return implementation_->spelled(static_cast<double>(value));
    UErrorCode status = U_ZERO_ERROR;
    // formatInt takes the integer as it is, so large values keep every digit instead of passing
    // through a double.
    const auto formatted = implementation_->format->formatInt(value, status);
    return U_SUCCESS(status) ? utf8(formatted) : std::string();
}

std::string NumberFormatter::string(double value) const {
    if (!implementation_->format) return implementation_->spelled(value);
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = implementation_->format->formatDouble(value, status);
    return U_SUCCESS(status) ? utf8(formatted) : std::string();
}

}  // namespace velmo
