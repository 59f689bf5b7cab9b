#include "platform/format/byte_count_formatter.hpp"

#include <array>
#include <cmath>

#include "platform/format/locale.hpp"
#include "platform/format/number_formatter.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// Larger units carry more digits after the sign, so a size keeps two or three significant figures.
struct ByteUnit {
    NumberFormatter::Unit unit;
    int fractionDigits;
};
constexpr std::array<ByteUnit, 5> kByteUnits{{
    {NumberFormatter::Unit::byte, 0},
    {NumberFormatter::Unit::kilobyte, 0},
    {NumberFormatter::Unit::megabyte, 1},
    {NumberFormatter::Unit::gigabyte, 2},
    {NumberFormatter::Unit::terabyte, 2},
}};

double roundedTo(double value, int fractionDigits) {
    const double scale = std::pow(10.0, fractionDigits);
    return std::round(value * scale) / scale;
}

// Bytes read best by their full word ("512 bytes"); the larger units by their symbols ("1.2 MB").
NumberFormatter byteFormatter(const ByteUnit& unit, const Locale& locale) {
    const auto width = unit.unit == NumberFormatter::Unit::byte ? NumberFormatter::UnitWidth::wide
                                                                : NumberFormatter::UnitWidth::abbreviated;
    return NumberFormatter::unit(unit.unit, width, locale, unit.fractionDigits);
}

// The locale's own word for none in place of the digit of "0 bytes" or "0 kB".
std::string zeroText(const NumberFormatter& unitFormatter, const Locale& locale, bool capitalised) {
    std::string text = unitFormatter.string(std::int64_t{0});
    const std::string digit = NumberFormatter::integer(locale).string(std::int64_t{0});
    const auto at = text.find(digit);
    if (digit.empty() || at == std::string::npos) return text;
    std::string word = NumberFormatter::spelledOut(locale).string(std::int64_t{0});
    if (capitalised && at == 0 && !word.empty()) {
        const auto first = graphemePrefixLength(word, 1);
        word = uppercased(word.substr(0, first)) + word.substr(first);
    }
    return text.replace(at, digit.size(), word);
}

}  // namespace

struct ByteCountFormatter::Implementation {
    std::array<NumberFormatter, kByteUnits.size()> units;
    std::string zero;
};

ByteCountFormatter::ByteCountFormatter(const Locale& locale, Zero zero) {
    auto units = std::array<NumberFormatter, kByteUnits.size()>{
        byteFormatter(kByteUnits[0], locale), byteFormatter(kByteUnits[1], locale),
        byteFormatter(kByteUnits[2], locale), byteFormatter(kByteUnits[3], locale),
        byteFormatter(kByteUnits[4], locale),
    };
    std::string zeroWords = zero == Zero::bytes ? zeroText(units[0], locale, false) : zeroText(units[1], locale, true);
    implementation_ = std::make_shared<const Implementation>(Implementation{std::move(units), std::move(zeroWords)});
}

std::string ByteCountFormatter::string(std::int64_t count) const {
    if (count == 0) return implementation_->zero;
    // In doubles, so the most negative count has a magnitude too.
    const double magnitude = std::fabs(static_cast<double>(count));
    std::size_t step = 0;
    double scaled = magnitude;
    // The unit is chosen after rounding, so 999,999 bytes read "1 MB", never "1,000 kB".
    while (step + 1 < kByteUnits.size() && roundedTo(scaled, kByteUnits[step].fractionDigits) >= 1000.0) {
        ++step;
        scaled = magnitude / std::pow(1000.0, static_cast<double>(step));
    }
    const auto& formatter = implementation_->units[step];
    if (step == 0) return formatter.string(count);
    return formatter.string(count < 0 ? -scaled : scaled);
}

}  // namespace velmo
