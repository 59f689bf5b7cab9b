/*
 * Reduces text to a form that can be compared byte for byte, either loosely with `folded` or by
 * canonical equivalence alone with `composed`. Both return early for ASCII, and otherwise repair
 * ill-formed UTF-8 before handing it to ICU as UTF-16. `folded` then narrows width variants,
 * decomposes, drops marks, folds case and recomposes, and each step relies on the one before. When
 * ICU reports a failure, both fall back to a simpler result instead of reporting an error.
 */
#include "platform/text/text_folding.hpp"

#include "platform/text/utf8_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace velmo {
namespace {

// The cast matters where char is signed: 0xC3 would be negative there and pass as below 0x80.
// Empty text counts as ASCII.
bool textFoldingIsASCII(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isWidthVariant(UChar32 c) noexcept {
    const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    return type == U_DT_WIDE || type == U_DT_NARROW;
}

// Only the width variants take their compatibility form: ligatures, superscripts and the like
// keep their own identity, as they do in the search the user sees elsewhere.
icu::UnicodeString narrowed(const icu::UnicodeString& text, const icu::Normalizer2& nfkd) {
    icu::UnicodeString result;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        icu::UnicodeString decomposed;
        // U+FF21 (full-width A) becomes "A", while U+00B2 (superscript two) has another
        // decomposition type and is copied as it is.
        if (isWidthVariant(c) && nfkd.getDecomposition(c, decomposed)) {
            result.append(decomposed);
        } else {
            result.append(c);
        }
        // A code point above U+FFFF takes two units; stepping by one would visit its trail
        // surrogate again.
        i += U16_LENGTH(c);
    }
    return result;
}

icu::UnicodeString withoutMarks(const icu::UnicodeString& decomposed) {
    icu::UnicodeString result;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // This works on decomposed text only: a composed "é" is a letter and would keep its
        // accent. Spacing marks belong to another category and stay.
        if (u_charType(c) != U_NON_SPACING_MARK) result.append(c);
        i += U16_LENGTH(c);
    }
    return result;
}

}  // namespace

std::string folded(std::string_view text) {
    if (textFoldingIsASCII(text)) return lowercased(text);

    // ICU calls do nothing once `status` holds a failure, so one check after the three lookups
    // covers them all.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const std::string repaired = lossyUTF8(text);
    // Without ICU's normalisation data only letter case can be folded.
    if (U_FAILURE(status)) return lowercased(repaired);

    const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(repaired);
    // Narrowing goes first so that a half-width voiced mark (U+FF9E) turns into the combining
    // U+3099, which `withoutMarks` then removes.
    icu::UnicodeString decomposed = nfd->normalize(narrowed(wide, *nfkd), status);
    if (U_FAILURE(status)) return lowercased(repaired);
    icu::UnicodeString stripped = withoutMarks(decomposed);
    // Folding can lengthen the text, as when "ß" becomes "ss".
    stripped.foldCase();
    // Marks are gone by now, but Hangul was split into jamo, which are letters, and has to be
    // joined again. If this fails, the uncomposed text is returned.
    const icu::UnicodeString composed = nfc->normalize(stripped, status);
    std::string result;
    (U_SUCCESS(status) ? composed : stripped).toUTF8String(result);
    return result;
}

std::string composed(std::string_view text) {
    // ASCII is already in NFC, so the bytes can be copied without ICU.
    if (textFoldingIsASCII(text)) return std::string(text);
    const std::string repaired = lossyUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return repaired;
    const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(repaired);
    const icu::UnicodeString normalized = nfc->normalize(wide, status);
    if (U_FAILURE(status)) return repaired;
    std::string result;
    normalized.toUTF8String(result);
    return result;
}

}  // namespace velmo
