#include "core/gmail/gmail_signature.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/content/character_references.hpp"
#include "core/content/html_plain_text.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::GmailSignature {
namespace {

// Tags whose closing tag ends a line.
constexpr std::array<std::string_view, 11> kBlockTags = {"div", "p",  "tr", "li", "table", "h1",
                                                         "h2",  "h3", "h4", "h5", "h6"};
// Tags dropped together with everything up to their closing tag.
constexpr std::array<std::string_view, 4> kSkippedTags = {"style", "script", "head", "title"};
// How far past "&" the ";" of an entity may lie, in characters.
constexpr std::size_t kEntityReach = 10;
constexpr std::array<std::string_view, 8> kLineBreaks = {"\n", "\v", "\f", "\r", "\r\n", "\u0085", "\u2028", "\u2029"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& table, std::string_view value) {
    return std::find(table.begin(), table.end(), value) != table.end();
}

// The text as a list of characters (grapheme clusters), so "\r\n" is one. Where the next ">"
// lies is worked out once, so no search for it reads the text again.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text), bounds_(graphemeBoundaries(text)) {
        nextClose_.resize(size() + 1, size());
        for (std::size_t index = size(); index-- > 0;) {
            nextClose_[index] = at(index) == ">" ? index : nextClose_[index + 1];
        }
    }

    [[nodiscard]] std::size_t size() const noexcept { return bounds_.size() - 1; }
    [[nodiscard]] std::string_view at(std::size_t index) const {
        return text_.substr(bounds_[index], bounds_[index + 1] - bounds_[index]);
    }
    [[nodiscard]] std::size_t offset(std::size_t index) const { return bounds_[index]; }
    // The first character that begins at or after the byte offset.
    [[nodiscard]] std::size_t indexAtOrAfter(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.end() - 1, offset) -
                                        bounds_.begin());
    }
    // The first ">" at or after `from`; size() when there is none.
    [[nodiscard]] std::size_t nextClose(std::size_t from) const { return nextClose_[std::min(from, size())]; }

private:
    std::string_view text_;
    std::vector<std::size_t> bounds_;
    std::vector<std::size_t> nextClose_;
};

// Finds the closing tags of skipped elements in the text lowered once. A search remembers its
// answer per tag, and a later search from further on reuses it while it still lies ahead, so a
// signature of many unclosed <style> tags is read in linear time.
class ClosingTagFinder {
public:
    explicit ClosingTagFinder(std::string_view text) : lowered_(asciiLowercased(text)) {}

    // The offset of "</" + name at or after `from`, or npos.
    std::size_t find(const std::string& closingTag, std::size_t from) {
        Found& found = found_[closingTag];
        if (!found.searched || from < found.from || (found.at != std::string::npos && found.at < from)) {
            found = Found{.searched = true, .from = from, .at = lowered_.find(closingTag, from)};
        }
        return found.at;
    }

private:
    struct Found {
        bool searched = false;
        std::size_t from = 0;
        std::size_t at = std::string::npos;
    };
    std::string lowered_;
    std::map<std::string, Found> found_;
};

// A character reference's digits: an optional "+", then digits of the base only, within 32 bits.
std::optional<std::uint32_t> referenceNumber(std::string_view digits, int base) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// The text of the entity named between "&" and ";"; none when it is not one.
std::optional<std::string> decodedEntity(std::string_view name) {
    if (!name.empty() && name.front() == '#') {
        std::string_view digits = name.substr(1);
        int base = 10;
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
            digits.remove_prefix(1);
            base = 16;
        }
        const std::optional<std::uint32_t> scalar = referenceNumber(digits, base);
        if (!scalar || (*scalar >= 0xD800 && *scalar <= 0xDFFF) || *scalar > 0x10FFFF) return std::nullopt;
        std::string text;
        appendUTF8(text, *scalar);
        return text;
    }
    // A no-break space is folded with the other white space by tidyPlainText.
    if (const std::optional<std::string_view> character = namedCharacterReference(name)) return std::string(*character);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> plainText(const std::vector<GmailSendAs>& identities) {
    std::vector<const GmailSendAs*> candidates;
    for (const GmailSendAs& identity : identities) {
        if (identity.isPrimary == true) candidates.push_back(&identity);
    }
    for (const GmailSendAs& identity : identities) {
        if (identity.isDefault == true && identity.isPrimary != true) candidates.push_back(&identity);
    }
    for (const GmailSendAs* candidate : candidates) {
        if (!candidate->signature) continue;
        std::string text = plainText(std::string_view(*candidate->signature));
        if (!text.empty()) return text;
    }
    return std::nullopt;
}

std::string plainText(std::string_view html) {
    const std::string repaired = lossyUTF8(html);
    const Characters characters(repaired);
    ClosingTagFinder closingTags(repaired);
    std::string out;
    std::size_t index = 0;
    while (index < characters.size()) {
        const std::string_view character = characters.at(index);
        if (character == "<") {
            const std::size_t close = characters.nextClose(index + 1);
            if (close == characters.size()) break;
            std::size_t at = index + 1;
            const bool closing = at < close && characters.at(at) == "/";
            while (at < close && characters.at(at) == "/") ++at;
            std::string name;
            while (at < close && isLetterOrNumberCharacter(characters.at(at))) name += characters.at(at++);
            name = lowercased(name);
            index = close + 1;
            if (!closing && contains(kSkippedTags, name)) {
                const std::string closingTag = "</" + name;
                const std::size_t found = closingTags.find(closingTag, characters.offset(close));
                if (found != std::string::npos) {
                    const std::size_t end = characters.nextClose(characters.indexAtOrAfter(found + closingTag.size()));
                    if (end < characters.size()) index = end + 1;
                }
            } else if (name == "br" || (closing && contains(kBlockTags, name))) {
                out += '\n';
            }
            continue;
        }
        if (character == "&") {
            const std::size_t reach = std::min(characters.size(), index + 1 + kEntityReach);
            std::size_t semicolon = index + 1;
            while (semicolon < reach && characters.at(semicolon) != ";") ++semicolon;
            std::optional<std::string> decoded;
            if (semicolon < reach) {
                const std::size_t nameStart = characters.offset(index + 1);
                decoded = decodedEntity(
                    std::string_view(repaired).substr(nameStart, characters.offset(semicolon) - nameStart));
            }
            if (decoded) {
                out += *decoded;
                index = semicolon + 1;
            } else {
                out += '&';
                ++index;
            }
            continue;
        }
        if (contains(kLineBreaks, character)) {
            out += ' ';
        } else {
            out += character;
        }
        ++index;
    }
    return tidyPlainText(out);
}

}  // namespace velmo::GmailSignature
