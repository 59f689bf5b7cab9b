#include "platform/text/utf8_text.hpp"

#include <unicode/ucasemap.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace velmo {
namespace {

bool isSpaceSeparator(UChar32 c) noexcept {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isSpaceOrTab(UChar32 c) noexcept { return c == 0x09 || isSpaceSeparator(c); }

// Together the Unicode White_Space set: the line and paragraph separators are line breaks too.
bool isWhitespaceOrNewline(UChar32 c) noexcept {
    return isSpaceOrTab(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Texts past int32 offsets are beyond what ICU's macros index; such text is trimmed as it stands.
bool indexable(std::string_view text) noexcept {
    return text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}

template <class Predicate>
std::string_view trim(std::string_view text, Predicate isTrimmed) noexcept {
    if (!indexable(text)) return text;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmed(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isTrimmed(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::size_t utf16Length(std::string_view bytes) noexcept {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - i, 4));
        std::int32_t offset = 0;
        UChar32 c;
        U8_NEXT(data + i, offset, window, c);
        units += c < 0 ? 1 : static_cast<std::size_t>(U16_LENGTH(c));
        i += static_cast<std::size_t>(offset);
    }
    return units;
}

bool isValidUTF8(std::string_view bytes) noexcept {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        // Decode one sequence at a time so offsets stay inside int32 whatever the text's size.
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - i, 4));
        std::int32_t offset = 0;
        UChar32 c;
        U8_NEXT(data + i, offset, window, c);
        if (c < 0) return false;
        i += static_cast<std::size_t>(offset);
    }
    return true;
}

std::string lossyUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (data[i] < 0x80) {
            out += static_cast<char>(data[i++]);
            continue;
        }
        const auto window = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size() - i, 4));
        std::int32_t offset = 0;
        UChar32 c;
        U8_NEXT(data + i, offset, window, c);
        if (c < 0) {
            out += kReplacement;
        } else {
            out.append(bytes.substr(i, static_cast<std::size_t>(offset)));
        }
        i += static_cast<std::size_t>(offset);
    }
    return out;
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) noexcept { return trim(text, isWhitespaceOrNewline); }

std::vector<std::string_view> whitespaceSeparatedWords(std::string_view text) {
    if (!indexable(text)) return {text};
    std::vector<std::string_view> words;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t wordStart = -1;
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // An ill-formed sequence (c < 0) belongs to a word, as trimming keeps it.
        const bool separates = c >= 0 && isWhitespaceOrNewline(c);
        if (separates && wordStart >= 0) {
            words.push_back(text.substr(static_cast<std::size_t>(wordStart), static_cast<std::size_t>(start - wordStart)));
            wordStart = -1;
        } else if (!separates && wordStart < 0) {
            wordStart = start;
        }
    }
    if (wordStart >= 0) words.push_back(text.substr(static_cast<std::size_t>(wordStart)));
    return words;
}

std::string_view trimSpacesAndTabs(std::string_view text) noexcept { return trim(text, isSpaceOrTab); }

std::string unifiedLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Copied a stretch at a time: most texts hold no carriage return at all.
    std::size_t start = 0;
    for (std::size_t found = text.find('\r'); found != std::string_view::npos; found = text.find('\r', start)) {
        out.append(text.substr(start, found - start));
        out += '\n';
        start = found + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    out.append(text.substr(start));
    return out;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

void appendUTF8(std::string& out, std::uint32_t scalar) {
    if (scalar < 0x80) {
        out += static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        out += static_cast<char>(0xC0 | (scalar >> 6));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += static_cast<char>(0xE0 | (scalar >> 12));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (scalar >> 18));
        out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (scalar & 0x3F));
    }
}

namespace {

using CaseMapping = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*, std::int32_t, UErrorCode*);

// Full case mapping in the root locale; ASCII takes the short road, and a text ICU cannot take
// comes back with only its ASCII letters mapped.
std::string caseMapped(std::string_view text, char first, char last, CaseMapping mapping) {
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= first && c <= last) c = static_cast<char>(c ^ 0x20);
    }
    if (ascii || !indexable(text)) return out;

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), ucasemap_close);
    if (U_FAILURE(status)) return out;
    const auto length = static_cast<std::int32_t>(text.size());
    // Case mapping can grow a text (U+0130 lowered, or ß raised, takes more bytes), so measure first.
    const std::int32_t needed = mapping(map.get(), nullptr, 0, text.data(), length, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return out;
    status = U_ZERO_ERROR;
    std::string mapped(static_cast<std::size_t>(needed), '\0');
    mapping(map.get(), mapped.data(), needed, text.data(), length, &status);
    return U_FAILURE(status) ? out : mapped;
}

}  // namespace

std::string lowercased(std::string_view text) { return caseMapped(text, 'A', 'Z', ucasemap_utf8ToLower); }

std::string uppercased(std::string_view text) { return caseMapped(text, 'a', 'z', ucasemap_utf8ToUpper); }

}  // namespace velmo
