#include "ui/reading/link_detector.hpp"

#include <cstdint>
#include <optional>

#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

// One code point of UTF-8 text: where it starts, its bytes and its value (-1 when ill-formed).
struct LinkCodePoint {
    std::size_t size = 1;
    std::int32_t value = -1;
};

LinkCodePoint linkDecode(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, lead};
    std::size_t size = 0;
    std::int32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        size = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        value = lead & 0x07;
    } else {
        return {};
    }
    if (at + size > text.size()) return {};
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {};
        value = (value << 6) | (next & 0x3F);
    }
    return {size, value};
}

bool linkIsASCIIAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool linkIsASCIILetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A letter or digit of any script, judged by the code point at `at`.
bool linkIsAlphanumericAt(std::string_view text, std::size_t at) {
    const auto point = linkDecode(text, at);
    if (point.value < 0) return false;
    if (point.value < 0x80) return linkIsASCIIAlphanumeric(text[at]);
    return isLetterOrNumberCharacter(text.substr(at, point.size));
}

// Start of the code point that ends just before `at`.
std::size_t linkPrevious(std::string_view text, std::size_t at) {
    std::size_t before = at - 1;
    while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80) --before;
    return before;
}

bool linkIsSchemeCharacter(char c) {
    return linkIsASCIIAlphanumeric(c) || c == '+' || c == '-' || c == '.';
}

// How far an address that starts at `from` reaches: the end of its last byte that may end one.
// `opener` is the quote just before the address, which it can never hold.
std::size_t linkAddressEnd(std::string_view text, std::size_t from, char opener) {
    int round = 0;
    int square = 0;
    int curly = 0;
    bool openQuote = false;
    bool previousMayEnd = true;
    std::size_t end = from;
    for (std::size_t at = from; at < text.size();) {
        const auto point = linkDecode(text, at);
        const std::int32_t c = point.value;
        bool mayEnd = true;
        // ASCII white space is all at or below 0x20; only other code points need the Unicode table.
        if (c < 0 || c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == '|' || c == '"' || c == '<' || c == '>' ||
            c == '`' || (c >= 0x80 && isWhitespaceCharacter(text.substr(at, point.size)))) {
            break;
        }
        switch (c) {
            case '?':
            case '!':
            case '.':
            case ',':
            case ':':
            case ';':
            case '*':
                mayEnd = false;
                break;
            case '/':
                mayEnd = previousMayEnd;
                break;
            case '(':
                ++round;
                mayEnd = false;
                break;
            case '[':
                ++square;
                mayEnd = false;
                break;
            case '{':
                ++curly;
                mayEnd = false;
                break;
            case ')':
                mayEnd = --round >= 0;
                break;
            case ']':
                mayEnd = --square >= 0;
                break;
            case '}':
                mayEnd = --curly >= 0;
                break;
            case '\'':
                if (opener == '\'') {
                    mayEnd = false;
                    round = -1;  // the address ends before the quote that opened around it
                } else {
                    openQuote = !openQuote;
                    mayEnd = !openQuote;
                }
                break;
            default:
                break;
        }
        if (round < 0 || square < 0 || curly < 0) break;
        if (mayEnd) end = at + point.size;
        previousMayEnd = mayEnd;
        at += point.size;
    }
    return end;
}

// A scheme address whose "://" is at `marker`: its start and end, or none.
std::optional<DetectedLink> linkSchemeAddress(std::string_view text, std::size_t marker) {
    std::size_t runStart = marker;
    while (runStart > 0 && linkIsSchemeCharacter(text[runStart - 1])) --runStart;
    // The scheme begins at the first letter of the run that does not continue a word.
    std::optional<std::size_t> start;
    for (std::size_t at = runStart; at < marker; ++at) {
        if (linkIsASCIILetter(text[at]) && (at == runStart || !linkIsASCIIAlphanumeric(text[at - 1]))) {
            start = at;
            break;
        }
    }
    if (!start) return std::nullopt;
    const char opener = *start > 0 ? text[*start - 1] : '\0';
    const std::size_t authority = marker + 3;
    const std::size_t end = linkAddressEnd(text, authority, opener == '\'' || opener == '"' ? opener : '\0');
    if (end == authority) return std::nullopt;
    return DetectedLink{*start, end, std::string(text.substr(*start, end - *start))};
}

// An address from "www." at `at`, or none.
std::optional<DetectedLink> linkWebAddress(std::string_view text, std::size_t at) {
    if (at > 0 && (linkIsAlphanumericAt(text, linkPrevious(text, at)) || text[at - 1] == '.' || text[at - 1] == '@' ||
                   text[at - 1] == '-' || text[at - 1] == '/')) {
        return std::nullopt;
    }
    const char opener = at > 0 ? text[at - 1] : '\0';
    const std::size_t end = linkAddressEnd(text, at, opener == '\'' || opener == '"' ? opener : '\0');
    // "www." must be followed by a name; an "@" before any path makes it an e-mail address.
    if (end <= at + 4 || !linkIsAlphanumericAt(text, at + 4)) return std::nullopt;
    const std::string_view address = text.substr(at, end - at);
    if (address.find('@') < address.find('/')) return std::nullopt;
    return DetectedLink{at, end, "http://" + std::string(text.substr(at, end - at))};
}

bool linkIsLocalPartCharacter(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) return linkIsAlphanumericAt(text, at);
    if (linkIsASCIIAlphanumeric(c)) return true;
    static constexpr std::string_view kSymbols = "!#$%&'*+-/=?^_`{}|~.";
    return kSymbols.find(c) != std::string_view::npos;
}

bool linkIsDomainCharacter(std::string_view text, std::size_t at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) return linkIsAlphanumericAt(text, at);
    return linkIsASCIIAlphanumeric(c) || c == '-' || c == '.';
}

// An e-mail address around the "@" at `at`, not starting before `floor`, or none.
std::optional<DetectedLink> linkMailAddress(std::string_view text, std::size_t at, std::size_t floor) {
    if (at == floor || text[at - 1] == '.') return std::nullopt;
    // The local part: back over its characters, never through two dots in a row.
    std::size_t start = at;
    while (start > floor) {
        const std::size_t before = linkPrevious(text, start);
        if (before < floor || !linkIsLocalPartCharacter(text, before)) break;
        if (text[before] == '.' && start < at && text[start] == '.') break;
        start = before;
    }
    while (start < at && text[start] == '.') ++start;
    if (start == at) return std::nullopt;
    // The domain: letters, digits, hyphens and dots, ending in neither.
    std::size_t end = at + 1;
    while (end < text.size() && linkIsDomainCharacter(text, end)) end += linkDecode(text, end).size;
    while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-')) --end;
    const std::string_view domain = text.substr(at + 1, end - at - 1);
    if (domain.empty() || domain.find('.') == std::string_view::npos || domain.front() == '-' ||
        domain.find("..") != std::string_view::npos || domain.find(".-") != std::string_view::npos) {
        return std::nullopt;
    }
    return DetectedLink{start, end, "mailto:" + std::string(text.substr(start, end - start))};
}

bool linkStartsMailto(std::string_view text, std::size_t at) {
    static constexpr std::string_view kMailto = "mailto:";
    if (text.size() - at < kMailto.size()) return false;
    for (std::size_t i = 0; i < kMailto.size(); ++i) {
        if ((text[at + i] | 0x20) != kMailto[i]) return false;
    }
    return at == 0 || !linkIsASCIIAlphanumeric(text[at - 1]);
}

// A "mailto:" address at `at` with what follows it (its query too), or none without an "@".
std::optional<DetectedLink> linkMailtoAddress(std::string_view text, std::size_t at) {
    const char opener = at > 0 ? text[at - 1] : '\0';
    const std::size_t end = linkAddressEnd(text, at + 7, opener == '\'' || opener == '"' ? opener : '\0');
    const std::string_view address = text.substr(at, end - at);
    if (address.find('@') == std::string_view::npos) return std::nullopt;
    return DetectedLink{at, end, std::string(address)};
}

}  // namespace

std::vector<DetectedLink> LinkDetector::links(std::string_view text) const {
    std::vector<DetectedLink> found;
    std::size_t floor = 0;  // nothing before the end of the last link can start a new one
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::optional<DetectedLink> link;
        const char c = text[at];
        if (c == ':' && text.substr(at, 3) == "://") {
            link = linkSchemeAddress(text, at);
        } else if ((c == 'w' || c == 'W') && at + 4 <= text.size() && (text[at + 1] | 0x20) == 'w' &&
                   (text[at + 2] | 0x20) == 'w' && text[at + 3] == '.') {
            link = linkWebAddress(text, at);
        } else if ((c == 'm' || c == 'M') && linkStartsMailto(text, at)) {
            link = linkMailtoAddress(text, at);
        } else if (c == '@') {
            link = linkMailAddress(text, at, floor);
        }
        if (!link || link->begin < floor) continue;
        floor = link->end;
        at = link->end - 1;
        found.push_back(std::move(*link));
    }
    return found;
}

}  // namespace velmo
