#pragma once
// The flat token list mail HTML is split into before anything of it reaches a web view: the
// sanitizer, the page builder and the dark-scheme detection read it. No tree, no error tokens.
#include <string>
#include <variant>
#include <vector>

namespace velmo {

struct HTMLAttribute {
    std::string name;   // ASCII-lowercased, without NUL bytes
    std::string value;  // character references decoded, case and NUL bytes kept

    bool operator==(const HTMLAttribute&) const = default;
};

// A run of character data, byte for byte from the input: references are not decoded.
struct HTMLText {
    std::string text;

    bool operator==(const HTMLText&) const = default;
};

struct HTMLStartTag {
    std::string name;  // ASCII-lowercased, without NUL bytes
    std::vector<HTMLAttribute> attributes{};  // in input order, each name once (the first wins)
    bool selfClosing = false;

    bool operator==(const HTMLStartTag&) const = default;
};

struct HTMLEndTag {
    std::string name;

    bool operator==(const HTMLEndTag&) const = default;
};

// The unparsed content of a raw-text element (script, style ...) or of everything after plaintext.
struct HTMLRawText {
    std::string text;

    bool operator==(const HTMLRawText&) const = default;
};

using HTMLToken = std::variant<HTMLText, HTMLStartTag, HTMLEndTag, HTMLRawText>;

}  // namespace velmo
