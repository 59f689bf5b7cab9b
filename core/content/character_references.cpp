/*
 * Replaces character references in a single pass from left to right, copying the text between them
 * unchanged. At each "&" the main loop hands over to the numeric or the named decoder, which
 * either appends a replacement and returns the position after the reference, or appends nothing
 * and returns the position of the "&". That unchanged position is the only sign of failure, and
 * the loop then writes the "&" itself. Output is not scanned again, so a decoded "&" cannot start
 * another reference.
 */
#include "core/content/character_references.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// An entry of either table; the name is stored without "&" and ";".
struct NamedReference {
    std::string_view name;
    std::string_view replacement;  // UTF-8
};

// Sorted by byte order for the binary search; values as the HTML standard's table gives them
// (so "tilde" is U+02DC, and "hyphen" and "dash" are both U+2010).
constexpr std::array<NamedReference, 106> kNamedReferences{{
    {"Auml", "\xC3\x84"}, {"NewLine", "\x0A"}, {"Ouml", "\xC3\x96"}, {"Tab", "\x09"},
    {"Uuml", "\xC3\x9C"}, {"aacute", "\xC3\xA1"}, {"acirc", "\xC3\xA2"}, {"aelig", "\xC3\xA6"},
    {"agrave", "\xC3\xA0"}, {"amp", "&"}, {"apos", "'"}, {"aring", "\xC3\xA5"},
    {"ast", "*"}, {"auml", "\xC3\xA4"}, {"bdquo", "\xE2\x80\x9E"}, {"bsol", "\x5C"},
    {"bull", "\xE2\x80\xA2"}, {"ccedil", "\xC3\xA7"}, {"cent", "\xC2\xA2"}, {"check", "\xE2\x9C\x93"},
    {"colon", ":"}, {"comma", ","}, {"commat", "@"}, {"copy", "\xC2\xA9"},
    {"darr", "\xE2\x86\x93"}, {"dash", "\xE2\x80\x90"}, {"deg", "\xC2\xB0"}, {"divide", "\xC3\xB7"},
    {"dollar", "$"}, {"eacute", "\xC3\xA9"}, {"ecirc", "\xC3\xAA"}, {"egrave", "\xC3\xA8"},
    {"emsp", "\xE2\x80\x83"}, {"ensp", "\xE2\x80\x82"}, {"equals", "="}, {"euro", "\xE2\x82\xAC"},
    {"excl", "!"}, {"frac12", "\xC2\xBD"}, {"frac14", "\xC2\xBC"}, {"frac34", "\xC2\xBE"},
    {"grave", "`"}, {"gt", ">"}, {"hearts", "\xE2\x99\xA5"}, {"hellip", "\xE2\x80\xA6"},
    {"hyphen", "\xE2\x80\x90"}, {"iacute", "\xC3\xAD"}, {"iexcl", "\xC2\xA1"}, {"iquest", "\xC2\xBF"},
    {"laquo", "\xC2\xAB"}, {"larr", "\xE2\x86\x90"}, {"lbrace", "{"}, {"ldquo", "\xE2\x80\x9C"},
    {"lowbar", "_"}, {"lpar", "("}, {"lrm", "\xE2\x80\x8E"}, {"lsaquo", "\xE2\x80\xB9"},
    {"lsqb", "["}, {"lsquo", "\xE2\x80\x98"}, {"lt", "<"}, {"mdash", "\xE2\x80\x94"},
    {"micro", "\xC2\xB5"}, {"middot", "\xC2\xB7"}, {"nbsp", "\xC2\xA0"}, {"ndash", "\xE2\x80\x93"},
    {"ntilde", "\xC3\xB1"}, {"num", "#"}, {"oacute", "\xC3\xB3"}, {"oslash", "\xC3\xB8"},
    {"ouml", "\xC3\xB6"}, {"para", "\xC2\xB6"}, {"percnt", "%"}, {"period", "."},
    {"plus", "+"}, {"plusmn", "\xC2\xB1"}, {"pound", "\xC2\xA3"}, {"quest", "?"},
    {"quot", "\x22"}, {"raquo", "\xC2\xBB"}, {"rarr", "\xE2\x86\x92"}, {"rbrace", "}"},
    {"rdquo", "\xE2\x80\x9D"}, {"reg", "\xC2\xAE"}, {"rlm", "\xE2\x80\x8F"}, {"rpar", ")"},
    {"rsaquo", "\xE2\x80\xBA"}, {"rsqb", "]"}, {"rsquo", "\xE2\x80\x99"}, {"sbquo", "\xE2\x80\x9A"},
    {"sect", "\xC2\xA7"}, {"semi", ";"}, {"shy", "\xC2\xAD"}, {"sol", "/"},
    {"star", "\xE2\x98\x86"}, {"sup2", "\xC2\xB2"}, {"szlig", "\xC3\x9F"}, {"thinsp", "\xE2\x80\x89"},
    {"tilde", "\xCB\x9C"}, {"times", "\xC3\x97"}, {"trade", "\xE2\x84\xA2"}, {"uacute", "\xC3\xBA"},
    {"uarr", "\xE2\x86\x91"}, {"uuml", "\xC3\xBC"}, {"vert", "|"}, {"yen", "\xC2\xA5"},
    {"zwj", "\xE2\x80\x8D"}, {"zwnj", "\xE2\x80\x8C"},
}};

// Tried in this order on a name that is not in the table (or has no ";"): the forms old mail
// writes without the semicolon.
constexpr std::array<NamedReference, 7> kLegacyPrefixes{{
    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\x22"}, {"nbsp", "\xC2\xA0"}, {"copy", "\xC2\xA9"},
    {"reg", "\xC2\xAE"},
}};

// Bounds how far one "&" looks ahead, so a long run of letters costs at most 32 steps. It must
// stay above the longest name in the table.
constexpr std::size_t kLongestName = 32;
// One more than U+10FFFF; it marks every number that is too large.
constexpr std::uint32_t kPastLastScalar = 0x110000;
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Plain range comparisons do not depend on the locale, and they reject the bytes of multi-byte
// characters whether `char` is signed or not.
constexpr bool isASCIIDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isReferenceAlphanumeric(char c) noexcept {
    return isASCIIDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returns -1 for anything that is not a digit, which ends the number in decodeNumeric.
constexpr int hexDigitValue(char c) noexcept {
    if (isASCIIDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A numeric reference at `text[at]` == '&', `text[at + 1]` == '#'. Appends its character and
// returns the position after it, or returns `at` when it is no reference.
std::size_t decodeNumeric(std::string_view text, std::size_t at, std::string& out) {
    // May equal the text's length, as for "&#" at the end; the bounds checks below then leave no
    // digits.
    std::size_t position = at + 2;
    int base = 10;
    if (position < text.size() && (text[position] == 'x' || text[position] == 'X')) {
        base = 16;
        ++position;
    }
    const std::size_t digitsStart = position;
    // Once it reaches 0x110000 it stays there, since multiplying only makes it larger before it is
    // cut back. The largest intermediate value, 0x110000 * 16 + 15 = 0x110000F, fits 32 bits.
    std::uint32_t value = 0;
    while (position < text.size()) {
        const int digit = base == 16 ? hexDigitValue(text[position]) : (isASCIIDigit(text[position]) ? text[position] - '0' : -1);
        if (digit < 0) break;
        // Held just past the last scalar, so any number of digits can follow without overflow.
        value = std::min<std::uint32_t>(value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit),
                                        kPastLastScalar);
        ++position;
    }
    // Without a digit nothing has been appended, so "&#x;" can be given back whole as text.
    if (position == digitsStart) return at;
    // The semicolon is optional: "&#65x" gives "A" and the "x" stays as text.
    if (position < text.size() && text[position] == ';') ++position;
    // Surrogates have no valid UTF-8 form, so they are replaced like zero and numbers that are too
    // large. The digits still count as consumed. 0x80 to 0x9F are not remapped to Windows-1252 as
    // HTML does: "&#128;" gives U+0080.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value >= kPastLastScalar) {
        out += kReplacementCharacter;
    } else {
        appendUTF8(out, value);
    }
    return position;
}

// A named reference at `text[at]` == '&'. Appends its character and returns the position after
// what it consumed, or returns `at` when it is no reference.
std::size_t decodeNamed(std::string_view text, std::size_t at, bool inAttribute, std::string& out) {
    const std::size_t nameStart = at + 1;
    std::size_t nameEnd = nameStart;
    while (nameEnd < text.size() && nameEnd - nameStart < kLongestName && isReferenceAlphanumeric(text[nameEnd])) ++nameEnd;
    const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
    // A name that fills the whole scan window may have been cut short, so it is not looked up in
    // the table.
    const bool endedBySemicolon = nameEnd < text.size() && text[nameEnd] == ';' && name.size() < kLongestName;
    if (endedBySemicolon) {
        if (const std::optional<std::string_view> replacement = namedCharacterReference(name)) {
            out += *replacement;
            return nameEnd + 1;
        }
    }
    // Reached without a semicolon and also when the table has no such name. None of the seven
    // begins with another, so at most one can match.
    for (const NamedReference& prefix : kLegacyPrefixes) {
        if (!name.starts_with(prefix.name)) continue;
        const std::size_t after = nameStart + prefix.name.size();
        // In a URL's query "&copy=2" is a parameter, not a copyright sign.
        if (inAttribute && after < text.size() && (isReferenceAlphanumeric(text[after]) || text[after] == '=')) return at;
        out += prefix.replacement;
        // Returns the end of the prefix, not of the scanned name, so the rest is read as text:
        // "&ltx;" becomes "<x;".
        return after;
    }
    return at;
}

}  // namespace

std::optional<std::string_view> namedCharacterReference(std::string_view name) noexcept {
    // Checked at compile time, so an entry added out of order fails the build instead of making
    // the search miss names. Capitals sort before small letters.
    static_assert(std::is_sorted(kNamedReferences.begin(), kNamedReferences.end(),
                                 [](const NamedReference& a, const NamedReference& b) { return a.name < b.name; }));
    const auto found = std::lower_bound(kNamedReferences.begin(), kNamedReferences.end(), name,
                                        [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    // lower_bound gives the first entry not less than the name, which may be a different one, or
    // the end for a name past "zwnj".
    if (found == kNamedReferences.end() || found->name != name) return std::nullopt;
    // The view points at a string literal, so it stays valid for the whole run of the program.
    return found->replacement;
}

std::string decodeCharacterReferences(std::string_view text, bool inAttribute) {
    std::size_t ampersand = text.find('&');
    if (ampersand == std::string_view::npos) return std::string(text);
    std::string out;
    // Enough for the whole result, as no replacement is longer than its reference; the closest
    // case is "&#0", three bytes that become the three of U+FFFD.
    out.reserve(text.size());
    // Everything in `text` before this position has been dealt with.
    std::size_t copied = 0;
    while (ampersand != std::string_view::npos) {
        out.append(text, copied, ampersand - copied);
        std::size_t next = ampersand;
        // An "&" at the very end has no next byte to look at and falls through to the literal
        // case.
        if (ampersand + 1 < text.size()) {
            next = text[ampersand + 1] == '#' ? decodeNumeric(text, ampersand, out)
                                              : decodeNamed(text, ampersand, inAttribute, out);
        }
        if (next == ampersand) {
            // No reference: the "&" stays and reading goes on right after it.
            out += '&';
            // Moves by one byte only, so in "&&amp;" the second "&" still gets its turn.
            next = ampersand + 1;
        }
        copied = next;
        ampersand = text.find('&', copied);
    }
    // When a reference ends the text, `copied` equals its length and this appends nothing.
    out.append(text, copied);
    return out;
}

}  // namespace velmo
