#pragma once
// For tests and the fuzz target only: what every token list of the tokenizer must keep, and a
// readable form of tokens for failure messages.
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/text/utf8_text.hpp"
#include "ui/renderer/html_token.hpp"

namespace velmo {

// Empty when the list keeps every rule, else the first rule it breaks: names hold no A-Z, NUL,
// whitespace, "/" or ">" (a tag's name is never empty), a tag names each attribute once, every
// string is valid UTF-8, and text and raw text are non-empty (raw text may be empty) stretches
// of the input, in input order, after the input's ill-formed sequences became U+FFFD.
inline std::string brokenTokenRule(std::string_view input, const std::vector<HTMLToken>& tokens) {
    const auto badName = [](std::string_view name) {
        for (const char c : name) {
            if ((c >= 'A' && c <= 'Z') || c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' ||
                c == '/' || c == '>') {
                return true;
            }
        }
        return !isValidUTF8(name);
    };
    const std::string repaired = lossyUTF8(input);
    std::size_t stretchEnd = 0;
    const auto inOrder = [&](const std::string& text) {
        const std::size_t found = repaired.find(text, stretchEnd);
        if (found == std::string::npos) return false;
        stretchEnd = found + text.size();
        return true;
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string at = " (token " + std::to_string(i) + ")";
        if (const auto* text = std::get_if<HTMLText>(&tokens[i])) {
            if (text->text.empty()) return "empty text" + at;
            if (!isValidUTF8(text->text)) return "text not UTF-8" + at;
            if (!inOrder(text->text)) return "text not a stretch of the input in order" + at;
        } else if (const auto* raw = std::get_if<HTMLRawText>(&tokens[i])) {
            if (!isValidUTF8(raw->text)) return "raw text not UTF-8" + at;
            if (!inOrder(raw->text)) return "raw text not a stretch of the input in order" + at;
        } else if (const auto* end = std::get_if<HTMLEndTag>(&tokens[i])) {
            if (end->name.empty() || badName(end->name)) return "bad end tag name" + at;
        } else {
            const auto& start = std::get<HTMLStartTag>(tokens[i]);
            if (start.name.empty() || badName(start.name)) return "bad start tag name" + at;
            std::unordered_set<std::string_view> names;
            for (const HTMLAttribute& attribute : start.attributes) {
                if (badName(attribute.name)) return "bad attribute name" + at;
                if (!names.insert(attribute.name).second) return "attribute named twice" + at;
                if (!isValidUTF8(attribute.value)) return "attribute value not UTF-8" + at;
            }
        }
    }
    return {};
}

namespace detail {
inline void printQuoted(std::string_view text, std::ostream& out) {
    out << '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out << escaped;
        } else {
            out << c;
        }
    }
    out << '"';
}
}  // namespace detail

// GoogleTest prints tokens through these: text("a"), <b class="x" />, </b>, raw("x").
inline void PrintTo(const HTMLToken& token, std::ostream* out) {
    if (const auto* text = std::get_if<HTMLText>(&token)) {
        *out << "text(";
        detail::printQuoted(text->text, *out);
        *out << ')';
    } else if (const auto* raw = std::get_if<HTMLRawText>(&token)) {
        *out << "raw(";
        detail::printQuoted(raw->text, *out);
        *out << ')';
    } else if (const auto* end = std::get_if<HTMLEndTag>(&token)) {
        *out << "</" << end->name << '>';
    } else {
        const auto& start = std::get<HTMLStartTag>(token);
        *out << '<' << start.name;
        for (const HTMLAttribute& attribute : start.attributes) {
            *out << ' ' << attribute.name << '=';
            detail::printQuoted(attribute.value, *out);
        }
        *out << (start.selfClosing ? " />" : ">");
    }
}

inline void PrintTo(const std::vector<HTMLToken>& tokens, std::ostream* out) {
    *out << '[';
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) *out << ", ";
        PrintTo(tokens[i], out);
    }
    *out << ']';
}

}  // namespace velmo
