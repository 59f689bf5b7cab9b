#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The byte-level reading steps the CSS sanitiser is built from. Every step reads from the
// scanner's position and moves it; none looks back, so a whole sheet is one forward pass.
namespace velmo::detail {

[[nodiscard]] constexpr bool isCSSWhitespace(unsigned char c) noexcept {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
[[nodiscard]] constexpr bool isASCIILetter(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] constexpr bool isASCIIDigit(unsigned char c) noexcept { return c >= '0' && c <= '9'; }
[[nodiscard]] constexpr bool isHexDigit(unsigned char c) noexcept {
    return isASCIIDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
[[nodiscard]] constexpr bool isCSSIdentifierByte(unsigned char c) noexcept {
    return isASCIILetter(c) || isASCIIDigit(c) || c == '_' || c == '-' || c >= 0x80;
}

[[nodiscard]] std::string_view trimmedCSSWhitespace(std::string_view text) noexcept;

// A table of the bytes a scanning loop must look at; every other byte is copied or passed over
// in runs.
struct CSSByteSet {
    bool bytes[256] = {};
    constexpr explicit CSSByteSet(std::string_view members) {
        for (const char c : members) bytes[static_cast<unsigned char>(c)] = true;
    }
};

struct CSSScanner {
    std::string_view text;
    std::size_t at = 0;

    [[nodiscard]] bool atEnd() const noexcept { return at >= text.size(); }
    // The byte `ahead` past the position, or 0 past the end.
    [[nodiscard]] unsigned char peek(std::size_t ahead = 0) const noexcept {
        return at + ahead < text.size() ? static_cast<unsigned char>(text[at + ahead]) : 0;
    }
    [[nodiscard]] bool startsWith(std::string_view prefix) const noexcept {
        return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
    }
    [[nodiscard]] bool atCommentStart() const noexcept { return peek() == '/' && peek(1) == '*'; }
    // The position after the run of bytes from `at` that `stops` does not name.
    [[nodiscard]] std::size_t runEnd(const bool (&stops)[256]) const noexcept {
        std::size_t end = at;
        while (end < text.size() && !stops[static_cast<unsigned char>(text[end])]) ++end;
        return end;
    }

    // Passes over whitespace, comments and the "<!--" and "-->" tokens between rules.
    void skipBetweenRules();
    // At "/*": passes over the comment, to the end of the text when it is never closed.
    bool skipComment();
    // At a quote: reads the string and appends its value to `value` (when given). A bad string
    // (a raw line break, or the text ending first) leaves the position at the line break, so the
    // caller passes over it up to the end of its line.
    [[nodiscard]] bool readString(std::string* value);
    // After a backslash: appends the character it stands for; nothing at the end of the text.
    void readEscape(std::string* value);
    // After "{": passes over the block and its closing "}", or to the end of the text.
    void skipBlock();

    enum class PreludeEnd { block, statement, enclosingBlock, end };
    struct Prelude {
        std::string text;
        PreludeEnd end = PreludeEnd::end;
        bool bad = false;
    };
    // The prelude of a rule or at-rule, up to "{" or ";" at nesting depth 0 (both consumed). In a
    // nested rule list an enclosing "}" ends it unconsumed; at top level that "}" spoils it.
    [[nodiscard]] Prelude readPrelude(bool nested);
};

}  // namespace velmo::detail
