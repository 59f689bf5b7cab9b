#include "core/content/html_plain_text.hpp"

#include "core/content/character_references.hpp"
#include "core/content/detail/forward_finder.hpp"
#include "platform/text/utf8_text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace velmo {
namespace {

constexpr std::array<std::string_view, 6> kSkippedElements = {"script", "style", "head", "title", "noscript", "template"};
constexpr std::array<std::string_view, 13> kParagraphElements = {"p",  "h1", "h2",         "h3",    "h4", "h5", "h6",
                                                                 "hr", "blockquote", "table", "ul", "ol", "pre"};
constexpr std::array<std::string_view, 7> kLineElements = {"div", "tr", "li", "section", "article", "header", "footer"};
// Quoted history keeps its depth as "> " marks, as mail programs write it in plain text, so that
// it reads as a quote; deeper levels show this many marks, which keeps hostile nesting linear.
constexpr int kPlainTextQuoteMarkLimit = 8;

// What plain text keeps of a named reference's character: a no-break space becomes a plain one
// so that it collapses like one, and the invisible formatting marks (zero-width non-joiner and
// joiner, soft hyphen, direction marks) vanish.
constexpr std::array<std::string_view, 5> kInvisibleMarks = {"\u200C", "\u200D", "\u00AD", "\u200E", "\u200F"};

template <std::size_t N>
bool htmlPlainTextContains(const std::array<std::string_view, N>& names, std::string_view name) noexcept {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view plainTextForm(std::string_view character) noexcept {
    if (character == "\u00A0") return " ";
    if (htmlPlainTextContains(kInvisibleMarks, character)) return {};
    return character;
}

bool isASCIIAlphanumeric(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::optional<std::uint32_t> parseDigits(std::string_view digits, std::uint32_t radix) noexcept {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (radix == 16 && asciiLower(c) >= 'a' && asciiLower(c) <= 'f') {
            digit = static_cast<std::uint32_t>(asciiLower(c) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// One linear pass over the bytes; lookahead never leaves the current tag, reference or skipped
// element, so hostile input cannot make the conversion quadratic.
class HTMLTextReader {
public:
    explicit HTMLTextReader(std::string_view html) : in_(html) { out_.reserve(html.size() / 2); }

    std::string read() {
        std::size_t p = 0;
        while (p < in_.size()) {
            const char c = in_[p];
            if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') {
                out_ += ' ';
                ++p;
            } else if (c == '&') {
                p = readEntity(p);
            } else if (c == '<') {
                p = readTag(p);
            } else {
                beginText();
                out_ += c;
                ++p;
            }
        }
        return lossyUTF8(out_);
    }

private:
    // Before the first text of a line inside quotes, the line's quote marks.
    void beginText() {
        if (lineStart_) {
            for (int level = 0; level < std::min(quoteDepth_, kPlainTextQuoteMarkLimit); ++level) out_ += "> ";
        }
        lineStart_ = false;
    }

    void breakLine() {
        out_ += '\n';
        lineStart_ = true;
    }

    std::size_t readTag(std::size_t p) {
        if (in_.compare(p, 4, "<!--") == 0) {
            const std::size_t end = in_.find("-->", p + 4);
            return end == std::string_view::npos ? in_.size() : end + 3;
        }
        const std::size_t close = nextClose_(p + 1);
        if (close == std::string_view::npos) {
            beginText();
            out_ += '<';
            return p + 1;
        }
        const bool closing = in_[p + 1] == '/';
        const std::size_t nameStart = p + 1 + (closing ? 1 : 0);
        std::size_t nameEnd = nameStart;
        while (nameEnd < in_.size() && isASCIIAlphanumeric(in_[nameEnd])) ++nameEnd;
        std::string name(in_.substr(nameStart, nameEnd - nameStart));
        std::transform(name.begin(), name.end(), name.begin(), asciiLower);

        if (name.empty()) {
            // Declarations and processing instructions ("<!DOCTYPE html>", "<?xml ...?>") carry no
            // text; any other "<" is text, as in "a < b".
            if (in_[p + 1] == '?' || in_[p + 1] == '!') return close + 1;
            beginText();
            out_ += '<';
            return p + 1;
        }
        if (!closing && htmlPlainTextContains(kSkippedElements, name)) return skipElement(name, close + 1);

        if (name == "blockquote") {
            // The quote's lines start after the break that opens or closes it.
            quoteDepth_ = closing ? std::max(0, quoteDepth_ - 1) : quoteDepth_ + 1;
        }
        if (name == "br") {
            breakLine();
        } else if (htmlPlainTextContains(kParagraphElements, name)) {
            ensureLineBreaks(2);
        } else if (htmlPlainTextContains(kLineElements, name)) {
            ensureLineBreaks(1);
        } else if (name == "td" || name == "th") {
            out_ += ' ';
        }
        return close + 1;
    }

    // Script and style bodies may hold "<" and ">" freely, so only the closing tag ends them;
    // an element never closed swallows the rest of the input.
    std::size_t skipElement(std::string_view name, std::size_t from) const {
        for (std::size_t at = in_.find("</", from); at != std::string_view::npos; at = in_.find("</", at + 1)) {
            if (!equalsIgnoringASCIICase(in_.substr(at + 2, name.size()), name)) continue;
            const std::size_t close = in_.find('>', at + 2 + name.size());
            return close == std::string_view::npos ? in_.size() : close + 1;
        }
        return in_.size();
    }

    std::size_t readEntity(std::size_t p) {
        beginText();
        const std::size_t searchEnd = std::min(in_.size(), p + 12);
        const std::size_t semicolon = in_.substr(0, searchEnd).find(';', p + 1);
        if (semicolon == std::string_view::npos || semicolon == p + 1) {
            out_ += '&';
            return p + 1;
        }
        const std::string_view name = in_.substr(p + 1, semicolon - p - 1);
        if (name.starts_with('#')) {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const auto scalar = parseDigits(name.substr(hex ? 2 : 1), hex ? 16 : 10);
            if (!scalar || *scalar >= 0x110000 || (*scalar >= 0xD800 && *scalar <= 0xDFFF)) {
                out_ += '&';
                return p + 1;
            }
            if (*scalar == 0xA0) {
                out_ += ' ';
            } else if (*scalar == 0) {
                // A NUL would cut the text short wherever it is later handled as a C string.
                appendUTF8(out_, 0xFFFD);
            } else {
                appendUTF8(out_, *scalar);
                if (*scalar == '\n') lineStart_ = true;
            }
            return semicolon + 1;
        }
        const std::optional<std::string_view> character = namedCharacterReference(name);
        if (!character) {
            out_ += '&';
            return p + 1;
        }
        const std::string_view text = plainTextForm(*character);
        out_ += text;
        if (text == "\n") lineStart_ = true;
        return semicolon + 1;
    }

    // Spaces between the trailing line feeds do not count, and nothing is added before the
    // first text so the result never starts with blank lines. The trailing run is followed as
    // the output grows, not walked back over at each block, so empty blocks cost linear time.
    void ensureLineBreaks(int count) {
        for (; scanned_ < out_.size(); ++scanned_) {
            const char c = out_[scanned_];
            if (c == '\n') {
                ++trailingLineFeeds_;
            } else if (c != ' ') {
                trailingLineFeeds_ = 0;
                sawText_ = true;
            }
        }
        if (!sawText_) return;
        for (; trailingLineFeeds_ < count; ++trailingLineFeeds_) breakLine();
        scanned_ = out_.size();
    }

    std::string_view in_;
    std::string out_;
    detail::ForwardFinder nextClose_{in_, ">"};
    // What ensureLineBreaks has read of out_: up to where, the line feeds in the trailing run of
    // spaces and line feeds, and whether anything else came before.
    std::size_t scanned_ = 0;
    int trailingLineFeeds_ = 0;
    bool sawText_ = false;
    int quoteDepth_ = 0;
    bool lineStart_ = true;
};

bool isWordSeparatorAt(std::string_view line, std::size_t i, std::size_t& width) noexcept {
    if (line[i] == ' ' || line[i] == '\t') {
        width = 1;
        return true;
    }
    if (line.compare(i, 2, "\xC2\xA0") == 0) {
        width = 2;
        return true;
    }
    return false;
}

// Words of a line joined by single spaces; empty when the line holds no words.
std::string collapsedLine(std::string_view line) {
    std::string out;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t width = 0;
        if (isWordSeparatorAt(line, i, width)) {
            pendingSpace = !out.empty();
            i += width;
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += line[i++];
    }
    return out;
}

// Each "&name;" of the table in the text, read as the reader reads one: the letters and digits
// between "&" and ";". A run stops at the next "&", so no two overlap and the walk stays linear.
template <class Visit>
void forEachNamedReference(std::string_view text, Visit visit) {
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && isASCIIAlphanumeric(text[end])) ++end;
        if (end == at + 1 || end == text.size() || text[end] != ';') continue;
        const std::string_view name = text.substr(at + 1, end - at - 1);
        if (namedCharacterReference(name)) visit(at, name);
    }
}

}  // namespace

std::string tidyPlainText(std::string_view text) {
    std::string out;
    bool blankPending = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = collapsedLine(text.substr(start, end - start));
        if (line.empty()) {
            blankPending = !out.empty();
        } else {
            if (!out.empty()) out += blankPending ? "\n\n" : "\n";
            out += line;
            blankPending = false;
        }
        start = end + 1;
    }
    return out;
}

std::string plainText(std::string_view html) noexcept { return tidyPlainText(HTMLTextReader(html).read()); }

std::optional<std::string> plainTextReadAgain(std::string_view html, std::string_view storedText) {
    std::string now = plainText(html);
    if (now == storedText) return std::nullopt;
    std::set<std::string_view> keptNames;
    forEachNamedReference(storedText, [&](std::size_t, std::string_view name) { keptNames.insert(name); });
    if (keptNames.empty()) return std::nullopt;
    // With those references escaped this reader reads the HTML as the earlier one did. A text
    // that still reads otherwise came from elsewhere, or the HTML also holds one of the names
    // where the earlier reader decoded it; either way it stays as stored.
    std::string earlier;
    earlier.reserve(html.size());
    std::size_t copied = 0;
    forEachNamedReference(html, [&](std::size_t at, std::string_view name) {
        if (!keptNames.contains(name)) return;
        earlier.append(html, copied, at + 1 - copied);
        earlier += "amp;";
        copied = at + 1;
    });
    earlier.append(html, copied);
    if (plainText(earlier) != storedText) return std::nullopt;
    return now;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace velmo
