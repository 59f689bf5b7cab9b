#include "platform/text/grapheme_clusters.hpp"

#include <unicode/brkiter.h>
#include <unicode/localpointer.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace velmo {
namespace {

bool graphemeClustersIsASCII(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// The first code point of a character; U+FFFD for an ill-formed start, -1 for empty text.
UChar32 firstCodePoint(std::string_view character) noexcept {
    if (character.empty()) return -1;
    const auto window = static_cast<std::int32_t>(std::min<std::size_t>(character.size(), 4));
    std::int32_t offset = 0;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(character.data()), offset, window, c);
    return c < 0 ? 0xFFFD : c;
}

// Building break rules is costly next to using them; each thread keeps one iterator.
icu::BreakIterator* characterBreaks() noexcept {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return iterator.get();
}

// Character ends by ICU's rules, as byte offsets into `text`; false, before any visit, when the
// rules cannot be had or the text is past the 32-bit offsets they report.
template <class Visit>
bool visitBreakRuleEnds(std::string_view text, Visit& visit) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    icu::BreakIterator* breaks = characterBreaks();
    if (breaks == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUTextPointer utext(utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status));
    if (U_FAILURE(status)) return false;
    breaks->setText(utext.getAlias(), status);
    if (U_FAILURE(status)) return false;
    breaks->first();
    for (std::int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
        if (!visit(static_cast<std::size_t>(end))) break;
    }
    return true;
}

// Calls `visit(end)` with the byte offset where each character ends, in order, until it
// returns false. Text is mostly ASCII, where every character but CR LF is one byte and none
// joins the one before it; so the break rules start only at the last ASCII character before
// the first other byte, which may take the marks that follow it.
template <class Visit>
void forEachGraphemeEnd(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size() && graphemeClustersIsASCII(text[at])) {
        const std::size_t end = at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
        if (end < text.size() && !graphemeClustersIsASCII(text[end])) break;
        if (!visit(end)) return;
        at = end;
    }
    if (at == text.size()) return;

    auto shifted = [&](std::size_t end) { return visit(at + end); };
    if (visitBreakRuleEnds(text.substr(at), shifted)) return;
    for (std::size_t i = at + 1; i <= text.size(); ++i) {
        const bool codePointEnds = i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (codePointEnds && !visit(i)) return;
    }
}

}  // namespace

std::size_t graphemeCount(std::string_view text) noexcept {
    std::size_t count = 0;
    forEachGraphemeEnd(text, [&](std::size_t) {
        ++count;
        return true;
    });
    return count;
}

std::size_t graphemePrefixLength(std::string_view text, std::size_t count) noexcept {
    // Every character takes at least one byte.
    if (text.size() <= count) return text.size();
    if (count == 0) return 0;
    std::size_t length = text.size();
    std::size_t taken = 0;
    forEachGraphemeEnd(text, [&](std::size_t end) {
        if (++taken < count) return true;
        length = end;
        return false;
    });
    return length;
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries{0};
    forEachGraphemeEnd(text, [&](std::size_t end) {
        boundaries.push_back(end);
        return true;
    });
    return boundaries;
}

bool isWhitespaceCharacter(std::string_view character) noexcept {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && u_isUWhiteSpace(c);
}

bool isLetterOrNumberCharacter(std::string_view character) noexcept {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool isLetterCharacter(std::string_view character) noexcept {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

bool isPunctuationCharacter(std::string_view character) noexcept {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && (U_GET_GC_MASK(c) & U_GC_P_MASK) != 0;
}

namespace {

// The pieces of the text between the characters `isGap` takes, joined by `separator`.
template <class IsGap>
std::string joinedPieces(std::string_view text, std::string_view separator, IsGap isGap) {
    std::string result;
    result.reserve(text.size());
    bool pendingSeparator = false;
    forEachGraphemeEnd(text, [&, start = std::size_t{0}](std::size_t end) mutable {
        const std::string_view character = text.substr(start, end - start);
        start = end;
        if (isGap(character)) {
            pendingSeparator = !result.empty();
            return true;
        }
        if (pendingSeparator) result += separator;
        pendingSeparator = false;
        result += character;
        return true;
    });
    return result;
}

bool isControlCharacter(std::string_view character) noexcept {
    const UChar32 c = firstCodePoint(character);
    return c >= 0 && u_charType(c) == U_CONTROL_CHAR;
}

}  // namespace

std::string joinedWords(std::string_view text, std::string_view separator) {
    return joinedPieces(text, separator, isWhitespaceCharacter);
}

std::string singleSpaced(std::string_view text) { return joinedWords(text, " "); }

std::string singleLine(std::string_view text) {
    return joinedPieces(text, " ", [](std::string_view character) {
        return isWhitespaceCharacter(character) || isControlCharacter(character);
    });
}

bool isBlankText(std::string_view text) noexcept {
    bool blank = true;
    forEachGraphemeEnd(text, [&, start = std::size_t{0}](std::size_t end) mutable {
        blank = isWhitespaceCharacter(text.substr(start, end - start));
        start = end;
        return blank;
    });
    return blank;
}

std::string_view withoutLastCharacter(std::string_view text) {
    if (text.empty()) return text;
    const auto starts = graphemeBoundaries(text);
    return text.substr(0, starts[starts.size() - 2]);
}

}  // namespace velmo
