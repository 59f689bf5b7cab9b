#include "platform/text/canonical_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

bool isASCII(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string canonicalComposition(std::string_view text) {
    if (isASCII(text) || text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
        !isValidUTF8(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (nfc->isNormalized(wide, status) || U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString composed = nfc->normalize(wide, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string result;
    composed.toUTF8String(result);
    return result;
}

bool canonicallyEquivalent(std::string_view first, std::string_view second) {
    if (first == second) return true;
    if (isASCII(first) && isASCII(second)) return false;
    return canonicalComposition(first) == canonicalComposition(second);
}

}  // namespace velmo
