#include "ui/renderer/html_tokenizer.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/content/character_references.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Elements whose content is read unparsed up to their own end tag; plaintext is read to the end
// of the input and handled apart. noscript is deliberately not among them.
constexpr std::array<std::string_view, 8> kRawTextElements{"script", "style",  "title",   "textarea",
                                                           "xmp",    "iframe", "noembed", "noframes"};

// Past this many attributes a tag checks for repeated names through a hash table, so one tag
// with a hundred thousand attributes costs linear time; below it a scan is cheaper.
constexpr std::size_t kAttributesScannedForRepeats = 16;

constexpr bool isWhitespace(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
constexpr bool isASCIILetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isRawTextElement(std::string_view name) noexcept {
    for (const std::string_view element : kRawTextElements) {
        if (name == element) return true;
    }
    return false;
}

// Tag and attribute names: A-Z lowered, NUL bytes gone, ill-formed UTF-8 repaired.
std::string normalisedName(std::string_view bytes) {
    std::string name;
    name.reserve(bytes.size());
    for (const char c : bytes) {
        if (c == '\0') continue;
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return isValidUTF8(name) ? name : lossyUTF8(name);
}

// A stretch of the input as a token's text. Stretches always end at an ASCII byte or the end of
// the input, which no ill-formed sequence spans, so repairing each alone repairs the whole.
std::string textOf(std::string_view bytes) { return lossyUTF8(bytes); }

// The attribute names of a long tag as an open-addressing table of hashes and positions in its
// attribute list: the first-wins test stays constant time, and a probe compares names only when
// their hashes agree, so a tag of a hundred thousand attributes stays within the caches' reach.
class AttributeNames {
public:
    bool empty() const noexcept { return used_ == 0; }

    bool contains(const std::vector<HTMLAttribute>& attributes, std::string_view name) const noexcept {
        if (slots_.empty()) return false;
        const std::size_t hash = std::hash<std::string_view>{}(name);
        for (std::size_t i = hash & mask(); slots_[i].position != 0; i = (i + 1) & mask()) {
            if (slots_[i].hash == hash && attributes[slots_[i].position - 1].name == name) return true;
        }
        return false;
    }

    // Records attributes[index], whose name is not recorded yet.
    void add(const std::vector<HTMLAttribute>& attributes, std::size_t index) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        place({std::hash<std::string_view>{}(attributes[index].name), index + 1});
        ++used_;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = 0;  // index + 1 in the attribute list; 0 marks a free slot
    };

    std::size_t mask() const noexcept { return slots_.size() - 1; }

    void place(Slot slot) noexcept {
        std::size_t i = slot.hash & mask();
        while (slots_[i].position != 0) i = (i + 1) & mask();
        slots_[i] = slot;
    }

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.position != 0) place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

struct Tag {
    std::string name;
    std::vector<HTMLAttribute> attributes{};
    bool selfClosing = false;
    std::size_t end = 0;  // the position after its ">"
};

class Tokenizer {
public:
    explicit Tokenizer(std::string_view html) : html_(html) {}

    std::vector<HTMLToken> run() {
        std::size_t position = 0;
        while (position < html_.size()) {
            const void* found = std::memchr(html_.data() + position, '<', html_.size() - position);
            if (found == nullptr) break;
            position = static_cast<std::size_t>(static_cast<const char*>(found) - html_.data());
            if (position + 1 == html_.size()) break;  // a "<" that is the last byte stays text
            const std::optional<std::size_t> next = markup(position);
            if (!next) return std::move(tokens_);
            position = *next;
        }
        flushText(html_.size());
        return std::move(tokens_);
    }

private:
    // What the "<" at `at` opens, with at least one byte after it. Gives the position to scan on
    // from, or nothing when tokenizing ends here.
    std::optional<std::size_t> markup(std::size_t at) {
        const char next = html_[at + 1];
        if (isASCIILetter(next)) return startTag(at);
        if (next == '!') {
            flushText(at);
            if (at + 3 < html_.size() && html_[at + 2] == '-' && html_[at + 3] == '-') return skipped(commentEnd(at + 4));
            return skipped(bogusCommentEnd(at + 2));
        }
        if (next == '?') {
            flushText(at);
            return skipped(bogusCommentEnd(at + 2));
        }
        if (next == '/' && at + 2 < html_.size()) {
            flushText(at);
            const char afterSlash = html_[at + 2];
            if (isASCIILetter(afterSlash)) {
                std::optional<Tag> tag = readTag(at + 2, false);
                if (!tag) return std::nullopt;
                tokens_.emplace_back(HTMLEndTag{std::move(tag->name)});
                return skipped(tag->end);
            }
            if (afterSlash == '>') return skipped(at + 3);
            return skipped(bogusCommentEnd(at + 2));
        }
        return at + 1;  // "<" before a digit, a space, another "<", or "</" ending the input
    }

    std::optional<std::size_t> startTag(std::size_t at) {
        flushText(at);
        std::optional<Tag> tag = readTag(at + 1, true);
        if (!tag) return std::nullopt;
        const std::size_t contentStart = tag->end;
        std::string name = tag->name;
        tokens_.emplace_back(HTMLStartTag{std::move(tag->name), std::move(tag->attributes), tag->selfClosing});
        if (name == "plaintext") {
            tokens_.emplace_back(HTMLRawText{textOf(html_.substr(contentStart))});
            return skipped(html_.size());
        }
        if (isRawTextElement(name)) {
            const std::size_t contentEnd = rawTextEnd(name, contentStart);
            tokens_.emplace_back(HTMLRawText{textOf(html_.substr(contentStart, contentEnd - contentStart))});
            return skipped(contentEnd);
        }
        return skipped(contentStart);
    }

    // Everything before `position` has been given to a token or dropped.
    std::optional<std::size_t> skipped(std::optional<std::size_t> position) {
        if (position) textStart_ = *position;
        return position;
    }

    void flushText(std::size_t end) {
        if (end > textStart_) tokens_.emplace_back(HTMLText{textOf(html_.substr(textStart_, end - textStart_))});
        textStart_ = end;
    }

    // Through the first ">" from `from`, or nothing when there is none.
    std::optional<std::size_t> bogusCommentEnd(std::size_t from) const {
        const std::size_t close = html_.find('>', from);
        if (close == std::string_view::npos) return std::nullopt;
        return close + 1;
    }

    // From the byte after "<!--": "<!-->" and "<!--->" end at once, otherwise "-->" or "--!>"
    // ends it; an unterminated comment runs to the end of the input.
    std::size_t commentEnd(std::size_t from) const {
        if (from < html_.size() && html_[from] == '>') return from + 1;
        if (from + 1 < html_.size() && html_[from] == '-' && html_[from + 1] == '>') return from + 2;
        std::size_t position = from;
        while (true) {
            const std::size_t dashes = html_.find("--", position);
            if (dashes == std::string_view::npos || dashes + 3 > html_.size()) return html_.size();
            if (html_[dashes + 2] == '>') return dashes + 3;
            if (html_[dashes + 2] == '!' && dashes + 3 < html_.size() && html_[dashes + 3] == '>') return dashes + 4;
            position = dashes + 1;
        }
    }

    // The first "</" + the element's name (any case) + whitespace, "/", ">" or the end of the
    // input at or after `from`; the end of the input when there is none.
    std::size_t rawTextEnd(std::string_view name, std::size_t from) const {
        std::size_t position = from;
        while (true) {
            const std::size_t open = html_.find("</", position);
            if (open == std::string_view::npos) return html_.size();
            const std::size_t nameStart = open + 2;
            bool matches = nameStart + name.size() <= html_.size();
            for (std::size_t i = 0; matches && i < name.size(); ++i) {
                matches = (static_cast<unsigned char>(html_[nameStart + i]) | 0x20) == static_cast<unsigned char>(name[i]);
            }
            if (matches) {
                const std::size_t after = nameStart + name.size();
                if (after == html_.size() || isWhitespace(html_[after]) || html_[after] == '/' || html_[after] == '>') {
                    return open;
                }
            }
            position = open + 1;
        }
    }

    // A tag from the first byte of its name; nothing when the input ends before its ">".
    // An end tag's attributes are read past but not kept.
    std::optional<Tag> readTag(std::size_t from, bool keepsAttributes) const {
        const std::size_t size = html_.size();
        std::size_t position = from;
        while (position < size && !isWhitespace(html_[position]) && html_[position] != '/' && html_[position] != '>') {
            ++position;
        }
        if (position == size) return std::nullopt;
        Tag tag{.name = normalisedName(html_.substr(from, position - from))};
        AttributeNames seenNames;
        while (position < size) {
            const char c = html_[position];
            if (isWhitespace(c)) {
                ++position;
                continue;
            }
            if (c == '/') {
                if (position + 1 < size && html_[position + 1] == '>') {
                    tag.selfClosing = true;
                    tag.end = position + 2;
                    return tag;
                }
                ++position;
                continue;
            }
            if (c == '>') {
                tag.end = position + 1;
                return tag;
            }
            // An attribute: its name takes this byte whatever it is, then runs to whitespace,
            // "/", "=" or ">".
            const std::size_t nameStart = position++;
            while (position < size && !isWhitespace(html_[position]) && html_[position] != '/' && html_[position] != '=' &&
                   html_[position] != '>') {
                ++position;
            }
            const std::string_view rawName = html_.substr(nameStart, position - nameStart);
            while (position < size && isWhitespace(html_[position])) ++position;
            if (position == size) return std::nullopt;
            std::string_view rawValue;
            if (html_[position] == '=') {
                ++position;
                while (position < size && isWhitespace(html_[position])) ++position;
                if (position == size) return std::nullopt;
                const char first = html_[position];
                if (first == '"' || first == '\'') {
                    const std::size_t close = html_.find(first, position + 1);
                    if (close == std::string_view::npos) return std::nullopt;
                    rawValue = html_.substr(position + 1, close - position - 1);
                    position = close + 1;
                } else if (first != '>') {
                    const std::size_t valueStart = position;
                    while (position < size && !isWhitespace(html_[position]) && html_[position] != '>') ++position;
                    if (position == size) return std::nullopt;
                    rawValue = html_.substr(valueStart, position - valueStart);
                }
                // A ">" right after "=" gives the value "" and is read next as the tag's end.
            }
            if (keepsAttributes) keep(tag.attributes, seenNames, normalisedName(rawName), rawValue);
        }
        return std::nullopt;
    }

    // The first attribute of a name wins; later ones are dropped before their value is decoded.
    static void keep(std::vector<HTMLAttribute>& attributes, AttributeNames& names, std::string name,
                     std::string_view rawValue) {
        if (attributes.size() < kAttributesScannedForRepeats) {
            for (const HTMLAttribute& attribute : attributes) {
                if (attribute.name == name) return;
            }
        } else {
            if (names.empty()) {
                for (std::size_t i = 0; i < attributes.size(); ++i) names.add(attributes, i);
            }
            if (names.contains(attributes, name)) return;
            attributes.push_back({std::move(name), decodeCharacterReferences(textOf(rawValue), true)});
            names.add(attributes, attributes.size() - 1);
            return;
        }
        attributes.push_back({std::move(name), decodeCharacterReferences(textOf(rawValue), true)});
    }

    std::string_view html_;
    std::size_t textStart_ = 0;  // the first byte not yet given to a token or dropped
    std::vector<HTMLToken> tokens_;
};

}  // namespace

std::vector<HTMLToken> tokenize(std::string_view html) { return Tokenizer(html).run(); }

}  // namespace velmo
