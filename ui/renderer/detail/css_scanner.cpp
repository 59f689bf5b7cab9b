#include "ui/renderer/detail/css_scanner.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/text/utf8_text.hpp"

namespace velmo::detail {

std::string_view trimmedCSSWhitespace(std::string_view text) noexcept {
    while (!text.empty() && isCSSWhitespace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isCSSWhitespace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool CSSScanner::skipComment() {
    if (!atCommentStart()) return false;
    const std::size_t close = text.find("*/", at + 2);
    at = close == std::string_view::npos ? text.size() : close + 2;
    return true;
}

void CSSScanner::skipBetweenRules() {
    while (!atEnd()) {
        if (isCSSWhitespace(peek())) {
            ++at;
        } else if (skipComment()) {
        } else if (startsWith("<!--")) {
            at += 4;
        } else if (startsWith("-->")) {
            at += 3;
        } else {
            return;
        }
    }
}

// Hex digits are tried first: for "\41 B" the loop reads 4 and 1, giving 0x41, "A", and the one
// space after it belongs to the escape, so the value is "AB".
void CSSScanner::readEscape(std::string* value) {
    if (atEnd()) return;
    if (isHexDigit(peek())) {
        std::uint32_t scalar = 0;
        // Six digits at most keep the scalar within 24 bits, so it can't overflow before the range
        // check below.
        for (int digits = 0; digits < 6 && isHexDigit(peek()); ++digits, ++at) {
            const unsigned char c = peek();
            const std::uint32_t digit = isASCIIDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
            scalar = scalar * 16 + digit;
        }
        if (isCSSWhitespace(peek())) ++at;
        // Zero, surrogates and values past the Unicode range have no valid UTF-8 form, so U+FFFD
        // stands in.
        if (scalar == 0 || (scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = 0xFFFD;
        if (value) appendUTF8(*value, scalar);
        return;
    }
    // One literal character: the byte and the continuation bytes that follow it.
    const std::size_t start = at++;
    if (static_cast<unsigned char>(text[start]) >= 0xC0) {
        while (!atEnd() && (peek() & 0xC0) == 0x80) ++at;
    }
    if (value) value->append(text.substr(start, at - start));
}

bool CSSScanner::readString(std::string* value) {
    const char quote = text[at++];
    while (!atEnd()) {
        const char c = text[at];
        if (c == quote) {
            ++at;
            return true;
        }
        // The break is left unread, and the value may already hold the part of the string before
        // it.
        if (c == '\n' || c == '\f' || c == '\r') return false;
        if (c != '\\') {
            // The run up to the next byte that needs a look, appended at once.
            std::size_t end = at + 1;
            while (end < text.size() && text[end] != quote && text[end] != '\\' && text[end] != '\n' &&
                   text[end] != '\f' && text[end] != '\r') {
                ++end;
            }
            if (value) value->append(text.substr(at, end - at));
            at = end;
            continue;
        }
        ++at;
        if (atEnd()) return false;
        const char next = text[at];
        // An escaped line break continues the string and adds nothing to its value; CR LF counts
        // as one break.
        if (next == '\n' || next == '\f') {
            ++at;
        } else if (next == '\r') {
            ++at;
            if (peek() == '\n') ++at;
        } else {
            readEscape(value);
        }
    }
    return false;
}

void CSSScanner::skipBlock() {
    std::size_t depth = 1;
    while (!atEnd()) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            (void)readString(nullptr);
        } else if (skipComment()) {
        } else if (c == '\\') {
            // Both bytes go together so that an escaped brace or quote changes nothing; the clamp
            // covers a backslash that ends the text.
            at = std::min(at + 2, text.size());
        } else {
            ++at;
            if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                return;
            }
        }
    }
}

CSSScanner::Prelude CSSScanner::readPrelude(bool nested) {
    static constexpr CSSByteSet kStops("\"'/\\{};()[]");
    Prelude prelude;
    std::size_t depth = 0;
    while (!atEnd()) {
        const std::size_t plain = runEnd(kStops.bytes);
        // Taking plain bytes as a run leaves only stop bytes for the branches below.
        if (plain > at) {
            prelude.text.append(text.substr(at, plain - at));
            at = plain;
            continue;
        }
        const char c = text[at];
        if (c == '"' || c == '\'') {
            const std::size_t start = at;
            if (readString(nullptr)) {
                prelude.text.append(text.substr(start, at - start));
            } else {
                prelude.bad = true;
            }
            continue;
        }
        if (skipComment()) {
            prelude.text += ' ';
            continue;
        }
        if (c == '\\') {
            // The escape stays undecoded, so an escaped "{" is still told apart from a real one.
            prelude.text.append(text.substr(at, 2));
            at = std::min(at + 2, text.size());
            continue;
        }
        if (depth == 0 && (c == '{' || c == ';')) {
            ++at;
            prelude.end = c == '{' ? PreludeEnd::block : PreludeEnd::statement;
            return prelude;
        }
        if (depth == 0 && c == '}') {
            if (nested) {
                prelude.end = PreludeEnd::enclosingBlock;
                return prelude;
            }
            ++at;
            prelude.bad = true;
            continue;
        }
        if (c == '(' || c == '[') {
            // Inside brackets, "{", "}" and ";" are copied as text. The two bracket kinds share
            // one count, and a stray closer at depth 0 leaves it alone, since the unsigned count
            // would wrap.
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        }
        prelude.text += c;
        ++at;
    }
    prelude.end = PreludeEnd::end;
    return prelude;
}

}  // namespace velmo::detail
