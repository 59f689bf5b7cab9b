// A sent mail cleaned for tone learning, its first line taken as a recipient's display name:
// the linear address scan matches what ICU's engine finds for the address expression, and the
// sample is none or text that is valid UTF-8 when the mail was, at most 2,000 characters, without
// "\r", a blank first line or two blank lines in a row.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/assist/tone_learning.hpp"
#include "core/assist/tone_sample_stripper.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_split.hpp"
#include "platform/text/utf8_text.hpp"
#include "tools/fuzz/fuzz_contract.hpp"

namespace {

// The backtracking engine is quadratic on some inputs; the comparison stays with short ones.
constexpr std::size_t kLongestCompared = 4'096;

std::string maskedByExpression(const std::string& text) {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where;
        return std::unique_ptr<icu::RegexPattern>(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(velmo::ToneSampleStripper::addressPattern), UREGEX_CASE_INSENSITIVE, where,
            status));
    }();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    const icu::UnicodeString masked =
        matcher->replaceAll(icu::UnicodeString::fromUTF8(velmo::ToneSampleStripper::addressMask), status);
    VELMO_FUZZ_EXPECT(U_SUCCESS(status));
    std::string out;
    masked.toUTF8String(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = velmo::fuzz::text(data, size);
    if (size <= kLongestCompared) {
        const std::string valid = velmo::lossyUTF8(input);
        VELMO_FUZZ_EXPECT(velmo::ToneSampleStripper::maskingAddresses(valid) ==
                          maskedByExpression(valid));
    }
    const auto [name, body] = velmo::fuzz::firstLineAndRest(input);
    const velmo::MailAddress recipient{.name = std::string(name), .email = "r@example.com"};
    const std::optional<std::string> sample = velmo::ToneSampleStripper::clean(body, {recipient}, {std::string(name)});
    if (!sample) return 0;
    VELMO_FUZZ_EXPECT(!velmo::trimWhitespaceAndNewlines(*sample).empty());
    VELMO_FUZZ_EXPECT(!velmo::isValidUTF8(input) || velmo::isValidUTF8(*sample));
    VELMO_FUZZ_EXPECT(velmo::graphemeCount(*sample) <= velmo::ToneLearning::maxCharacters);
    VELMO_FUZZ_EXPECT(sample->find('\r') == std::string::npos);
    bool lastBlank = true;
    for (const std::string_view line : velmo::splitText(*sample, '\n')) {
        const bool blank = line.empty();
        VELMO_FUZZ_EXPECT(!(blank && lastBlank));
        lastBlank = blank;
    }
    return 0;
}
