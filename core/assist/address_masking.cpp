#include "core/assist/tone_sample_stripper.hpp"

#include <cstddef>

namespace velmo {

namespace {

// The two code points beyond ASCII that the expression's case-insensitive [A-Z] also matches, since
// they fold to "s" and "k": U+017F LATIN SMALL LETTER LONG S and U+212A KELVIN SIGN.
constexpr std::string_view kLongS = "\xC5\xBF";
constexpr std::string_view kKelvin = "\xE2\x84\xAA";

enum class Kind { other, letter, digit, localSign, dot, hyphen };

struct CodePoint {
    Kind kind = Kind::other;
    std::size_t size = 1;
};

Kind asciiKind(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Kind::letter;
    if (c >= '0' && c <= '9') return Kind::digit;
    if (c == '.') return Kind::dot;
    if (c == '-') return Kind::hyphen;
    if (c == '_' || c == '%' || c == '+' || c == '\'') return Kind::localSign;
    return Kind::other;
}

// The code point that begins at `at`; anything but the classes' members is `other`.
CodePoint startingAt(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return {asciiKind(static_cast<char>(c)), 1};
    if (text.substr(at, kLongS.size()) == kLongS) return {Kind::letter, kLongS.size()};
    if (text.substr(at, kKelvin.size()) == kKelvin) return {Kind::letter, kKelvin.size()};
    return {};
}

// The code point that ends at `end`.
CodePoint endingAt(std::string_view text, std::size_t end) {
    const unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c < 0x80) return {asciiKind(static_cast<char>(c)), 1};
    if (end >= kLongS.size() && text.substr(end - kLongS.size(), kLongS.size()) == kLongS) {
        return {Kind::letter, kLongS.size()};
    }
    if (end >= kKelvin.size() && text.substr(end - kKelvin.size(), kKelvin.size()) == kKelvin) {
        return {Kind::letter, kKelvin.size()};
    }
    return {};
}

bool isLocal(Kind kind) { return kind != Kind::other; }                                // [A-Z0-9._%+'-]
bool isDomain(Kind kind) { return kind != Kind::other && kind != Kind::localSign; }  // [A-Z0-9.-]

bool isMailtoPrefix(std::string_view text) {
    constexpr std::string_view kMailto = "mailto:";
    if (text.size() != kMailto.size()) return false;
    for (std::size_t i = 0; i < kMailto.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != kMailto[i]) return false;
    }
    return true;
}

// The end of the domain of the address whose "@" is at `at`: the longest run of [A-Z0-9.-] after
// it holds "\.[A-Z]{2,}" at its last possible place with at least one character before it, and
// the address ends after that dot's letters. None when the run holds no such dot.
std::size_t domainEnd(std::string_view text, std::size_t at) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t lastDot = kNone;
    // Walked once: each dot is checked for the two letters after it.
    for (std::size_t i = at + 1; i < text.size();) {
        const CodePoint point = startingAt(text, i);
        if (!isDomain(point.kind)) break;
        if (point.kind == Kind::dot && i > at + 1 && i + 1 < text.size()) {
            const CodePoint first = startingAt(text, i + 1);
            if (first.kind == Kind::letter && i + 1 + first.size < text.size() &&
                startingAt(text, i + 1 + first.size).kind == Kind::letter) {
                lastDot = i;
            }
        }
        i += point.size;
    }
    if (lastDot == kNone) return kNone;
    std::size_t end = lastDot + 1;
    while (end < text.size()) {
        const CodePoint point = startingAt(text, end);
        if (point.kind != Kind::letter) break;
        end += point.size;
    }
    return end;
}

}  // namespace

std::string ToneSampleStripper::maskingAddresses(std::string_view text) {
    std::string out;
    std::size_t copied = 0;  // where the search goes on: the end of the last match
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        // A local part is a run of [A-Z0-9._%+'-] that ends at the "@" and begins no earlier than
        // the last match's end; "@" is none of them, so each run is walked once.
        std::size_t start = at;
        while (start > copied) {
            const CodePoint point = endingAt(text, start);
            if (!isLocal(point.kind) || point.size > start - copied) break;
            start -= point.size;
        }
        if (start == at) continue;
        const std::size_t end = domainEnd(text, at);
        if (end == std::string_view::npos) continue;
        // ":" ends a local part, so "mailto:" can only stand right before the run's start.
        if (start >= copied + 7 && isMailtoPrefix(text.substr(start - 7, 7))) start -= 7;
        out.append(text.substr(copied, start - copied));
        out.append(addressMask);
        copied = end;
        at = end - 1;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace velmo
