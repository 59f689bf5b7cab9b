#include "core/queries/search_query.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::array<std::string_view, 5> kKeys = {"from", "to", "in", "has", "is"};
// Lower-casing never joins scalars, so a key comes from at most four scalars of at most four bytes:
// a longer token is not lower-cased at each colon, which made a run of colons quadratic.
constexpr std::size_t kLongestKeySpelling = 4 * 4;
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
// `seen` holds the composed forms of the values so far, so each value is composed once.
void appendDistinct(std::vector<std::string>& values, std::unordered_set<std::string>& seen, std::string_view value) {
    if (seen.insert(composed(value)).second) values.emplace_back(value);
}

bool holdsWhitespace(std::string_view text) {
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (isWhitespaceCharacter(text.substr(bounds[i], bounds[i + 1] - bounds[i]))) return true;
    }
    return false;
}

// A term that is not a phrase holds white space only when a has: or is: value quoted it; it is
// written quoted again, so that it reads back as the one term.
std::string termPiece(const std::string& text) {
    for (const std::string_view key : {std::string_view("has:"), std::string_view("is:")}) {
        if (text.starts_with(key) && holdsWhitespace(text)) {
            return std::string(key) + "\"" + text.substr(key.size()) + "\"";
        }
    }
    return text;
}

void hashTexts(std::size_t& seed, const std::vector<std::string>& texts) noexcept {
    hashCombine(seed, texts.size());
    for (const auto& text : texts) hashCombine(seed, std::hash<std::string>{}(text));
}

std::vector<SearchQuery::Token> cutSearchTokens(std::string_view text, bool& endsInQuotes);

}  // namespace

SearchQuery::SearchQuery(std::vector<Term> terms, std::vector<std::string> from, std::vector<std::string> to,
                         bool hasAttachment, bool isUnread, std::vector<std::string> spaces)
    : terms(std::move(terms)),
      from(std::move(from)),
      to(std::move(to)),
      hasAttachment(hasAttachment),
      isUnread(isUnread),
      spaces(std::move(spaces)) {}

std::vector<SearchQuery::Token> SearchQuery::tokens(std::string_view text) {
    bool endsInQuotes = false;
    return cutSearchTokens(text, endsInQuotes);
}

bool SearchQuery::endsInsideQuotes(std::string_view text) {
    bool endsInQuotes = false;
    cutSearchTokens(text, endsInQuotes);
    return endsInQuotes;
}

namespace {

std::vector<SearchQuery::Token> cutSearchTokens(std::string_view text, bool& endsInQuotes) {
    using Token = SearchQuery::Token;
    // The characters are cut from the text as given, so that ranges point into it; only the
    // values read ill-formed bytes as replacement characters.
    const bool wellFormed = isValidUTF8(text);
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);

    std::vector<Token> tokens;
    Token token;
    bool started = false;
    bool inQuotes = false;
    const auto append = [&](std::string_view c) {
        if (wellFormed) {
            token.value += c;
        } else {
            token.value += lossyUTF8(c);
        }
    };
    const auto start = [&](std::size_t at) {
        if (started) return;
        started = true;
        token.range.lowerBound = at;
    };
    const auto emit = [&](std::size_t end) {
        if (started && (!token.value.empty() || token.isQuoted || token.key)) {
            token.range.upperBound = end;
            tokens.push_back(std::move(token));
        }
        token = Token{};
        started = false;
    };

    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::size_t at = bounds[i];
        const std::string_view c = text.substr(at, bounds[i + 1] - at);
        if (inQuotes) {
            if (isOneOf(c, kQuotes)) {
                inQuotes = false;  // the token goes on after a closing quote
            } else {
                append(c);
            }
        } else if (isOneOf(c, kQuotes)) {
            if (token.value.empty()) {
                inQuotes = true;
                token.isQuoted = true;
                start(at);
            } else {
                append(c);  // a quote inside a word is literal
            }
        } else if (isWhitespaceCharacter(c)) {
            emit(at);
        } else if (c == ":" && !token.key && !token.isQuoted && token.value.size() <= kLongestKeySpelling &&
                   isOneOf(std::string_view(lowercased(token.value)), kKeys)) {
            // Only a whole token so far is a key: "subject:x" and "xfrom:y" stay text.
            token.key = lowercased(token.value);
            token.value.clear();
        } else {
            append(c);
            start(at);
        }
    }
    emit(text.size());
    endsInQuotes = inQuotes;
    return tokens;
}

}  // namespace

SearchQuery::SearchQuery(std::string_view text) noexcept {
    std::unordered_set<std::string> seenFrom;
    std::unordered_set<std::string> seenTo;
    std::unordered_set<std::string> seenSpaces;
    for (const Token& token : tokens(text)) {
        if (!token.key) {
            const std::string_view trimmed = trimWhitespaceAndNewlines(token.value);
            if (!trimmed.empty()) terms.push_back(Term{std::string(trimmed), token.isQuoted});
            continue;
        }
        const std::string& key = *token.key;
        // A has: or is: value ends up a flag or a term, and a term is trimmed of line breaks too.
        const bool isFlagKey = key == "has" || key == "is";
        const std::string_view value =
            isFlagKey ? trimWhitespaceAndNewlines(token.value) : trimSpacesAndTabs(token.value);
        if (value.empty()) continue;
        if (key == "from") {
            appendDistinct(from, seenFrom, value);
        } else if (key == "to") {
            appendDistinct(to, seenTo, value);
        } else if (key == "in") {
            appendDistinct(spaces, seenSpaces, value);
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

std::string SearchQuery::quotedValue(std::string_view value) {
    return holdsWhitespace(value) ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string SearchQuery::description() const noexcept {
    std::vector<std::string> pieces;
    for (const Term& term : terms) pieces.push_back(term.isPhrase ? "\"" + term.text + "\"" : termPiece(term.text));
    for (const auto& value : from) pieces.push_back("from:" + quotedValue(value));
    for (const auto& value : to) pieces.push_back("to:" + quotedValue(value));
    if (hasAttachment) pieces.emplace_back("has:attachment");
    if (isUnread) pieces.emplace_back("is:unread");
    for (const auto& value : spaces) pieces.push_back("in:" + quotedValue(value));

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
