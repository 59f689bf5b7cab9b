#include "core/queries/search_query.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::array<std::string_view, 5> kKeys = {"from", "to", "in", "has", "is"};
constexpr std::array<std::string_view, 2> kAttachmentValues = {"attachment", "attachments"};
constexpr std::string_view kUnreadValue = "unread";

// Straight, left, right and low-9 double quotation marks: any of them opens a quoted section,
// any of them closes it.
constexpr std::array<std::string_view, 4> kQuotes = {"\"", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E"};

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& choices) noexcept {
    return std::find(choices.begin(), choices.end(), text) != choices.end();
}

// Canonically equivalent spellings of one value count as the same filter; the first typed stays.
void appendDistinct(std::vector<std::string>& values, std::string_view value) {
    const std::string key = composed(value);
    const bool known = std::any_of(values.begin(), values.end(), [&](const std::string& v) { return composed(v) == key; });
    if (!known) values.emplace_back(value);
}

bool holdsWhitespace(std::string_view text) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (isWhitespaceCharacter(text.substr(bounds[i], bounds[i + 1] - bounds[i]))) return true;
    }
    return false;
}

std::string quotedIfSpaced(std::string_view value) {
    return holdsWhitespace(value) ? "\"" + std::string(value) + "\"" : std::string(value);
}

void hashTexts(std::size_t& seed, const std::vector<std::string>& texts) noexcept {
    hashCombine(seed, texts.size());
    for (const auto& text : texts) hashCombine(seed, std::hash<std::string>{}(text));
}

}  // namespace

SearchQuery::SearchQuery(std::vector<Term> terms, std::vector<std::string> from, std::vector<std::string> to,
                         bool hasAttachment, bool isUnread, std::vector<std::string> spaces)
    : terms(std::move(terms)),
      from(std::move(from)),
      to(std::move(to)),
      hasAttachment(hasAttachment),
      isUnread(isUnread),
      spaces(std::move(spaces)) {}

std::vector<SearchQuery::Token> SearchQuery::tokens(std::string_view input) {
    const std::string text = lossyUTF8(input);
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);

    std::vector<Token> tokens;
    std::string buffer;
    std::optional<std::string> pendingKey;
    bool inQuotes = false;
    bool quoted = false;
    const auto flush = [&] {
        if (!buffer.empty() || quoted || pendingKey) tokens.push_back(Token{pendingKey, buffer, quoted});
        buffer.clear();
        pendingKey.reset();
        quoted = false;
    };

    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view c = std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (isOneOf(c, kQuotes)) {
            if (inQuotes) {
                inQuotes = false;  // the token goes on after a closing quote
            } else if (!buffer.empty()) {
                buffer += c;  // a quote inside a word is literal
            } else {
                inQuotes = true;
                quoted = true;
            }
        } else if (inQuotes) {
            buffer += c;
        } else if (isWhitespaceCharacter(c)) {
            flush();
        } else if (c == ":" && !pendingKey && !quoted && isOneOf(std::string_view(lowercased(buffer)), kKeys)) {
            // Only a whole token so far is a key: "subject:x" and "xfrom:y" stay text.
            pendingKey = lowercased(buffer);
            buffer.clear();
        } else {
            buffer += c;
        }
    }
    flush();
    return tokens;
}

SearchQuery::SearchQuery(std::string_view text) noexcept {
    for (const Token& token : tokens(text)) {
        if (!token.key) {
            const std::string_view trimmed = trimWhitespaceAndNewlines(token.value);
            if (!trimmed.empty()) terms.push_back(Term{std::string(trimmed), token.isQuoted});
            continue;
        }
        const std::string& key = *token.key;
        const std::string_view value = trimSpacesAndTabs(token.value);
        if (value.empty()) continue;
        if (key == "from") {
            appendDistinct(from, value);
        } else if (key == "to") {
            appendDistinct(to, value);
        } else if (key == "in") {
            appendDistinct(spaces, value);
        } else if (key == "has" && isOneOf(std::string_view(lowercased(value)), kAttachmentValues)) {
            hasAttachment = true;
        } else if (key == "is" && lowercased(value) == kUnreadValue) {
            isUnread = true;
        } else {
            // Any other has: or is: value is searched as the text the user typed.
            terms.push_back(Term{key + ":" + std::string(value), false});
        }
    }
}

bool SearchQuery::isEmpty() const noexcept {
    return terms.empty() && from.empty() && to.empty() && spaces.empty() && !hasAttachment && !isUnread;
}

std::string SearchQuery::description() const noexcept {
    std::vector<std::string> pieces;
    for (const Term& term : terms) pieces.push_back(term.isPhrase ? "\"" + term.text + "\"" : term.text);
    for (const auto& value : from) pieces.push_back("from:" + quotedIfSpaced(value));
    for (const auto& value : to) pieces.push_back("to:" + quotedIfSpaced(value));
    if (hasAttachment) pieces.emplace_back("has:attachment");
    if (isUnread) pieces.emplace_back("is:unread");
    for (const auto& value : spaces) pieces.push_back("in:" + quotedIfSpaced(value));

    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty()) text += ' ';
        text += piece;
    }
    return text;
}

}  // namespace velmo

std::size_t std::hash<velmo::SearchQuery::Term>::operator()(const velmo::SearchQuery::Term& term) const noexcept {
    std::size_t seed = std::hash<std::string>{}(term.text);
    velmo::hashCombine(seed, term.isPhrase ? 1 : 0);
    return seed;
}

std::size_t std::hash<velmo::SearchQuery>::operator()(const velmo::SearchQuery& query) const noexcept {
    std::size_t seed = query.terms.size();
    for (const auto& term : query.terms) velmo::hashCombine(seed, std::hash<velmo::SearchQuery::Term>{}(term));
    velmo::hashTexts(seed, query.from);
    velmo::hashTexts(seed, query.to);
    velmo::hashCombine(seed, query.hasAttachment ? 1 : 0);
    velmo::hashCombine(seed, query.isUnread ? 1 : 0);
    velmo::hashTexts(seed, query.spaces);
    return seed;
}
