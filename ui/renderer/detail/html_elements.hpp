#pragma once
// What the sanitiser knows of each element name (built once per process, read-only after) and how
// it writes text and attribute values.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmo::detail {

enum ElementTrait : std::uint16_t {
    kAllowed = 1 << 0,
    kDropped = 1 << 1,             // removed with everything inside
    kRawText = 1 << 2,             // the tokenizer hands its content over as one raw token
    kVoid = 1 << 3,                // never pushed on the stack
    kHeading = 1 << 4,
    kScopeBoundary = 1 << 5,       // table, td, th, caption
    kTableSection = 1 << 6,        // tbody, thead, tfoot
    kTableCell = 1 << 7,
    kBlock = 1 << 8,
    kClosesParagraph = 1 << 9,
};

struct ElementInfo {
    std::uint16_t traits = 0;
    std::string_view replacement;  // the allowed name written in its place; empty for none

    [[nodiscard]] bool is(ElementTrait trait) const noexcept { return (traits & trait) != 0; }
};

// Names are lower-case as the tokenizer gives them; an unknown name has no traits (unwrapped).
[[nodiscard]] ElementInfo elementInfo(std::string_view name) noexcept;

[[nodiscard]] inline bool hasTrait(std::string_view name, ElementTrait trait) noexcept {
    return elementInfo(name).is(trait);
}

// The bytes an attribute value loses as it is written: C0 controls other than tab and line feed,
// and DEL.
[[nodiscard]] constexpr bool isDroppedFromAttributeValues(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f;
}
// An attribute value for between double quotes: the bytes above dropped; '"', '&', '<' and '>'
// as references. Expects valid UTF-8.
void appendEscapedAttributeValue(std::string& out, std::string_view value);
// Text as the tokenizer gave it: references stay as written, NUL goes, '<' and '>' are escaped.
void appendEscapedText(std::string& out, std::string_view text);

}  // namespace velmo::detail
