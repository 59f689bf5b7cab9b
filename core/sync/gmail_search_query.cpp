/*
 * Turns a parsed search into one line of Gmail search syntax. gmailSearchPhrase cleans one text
 * value at a time, and gmailSearchQuery joins the values that still hold text with single spaces,
 * adding the operator prefixes and flags after the cleaning so that their own characters are never
 * stripped.
 */
#include "core/sync/gmail_search_query.hpp"

#include <vector>

#include "core/queries/search_query.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// A character that is, or carries, one of the characters that quote or group in Gmail's syntax.
bool quotesOrGroups(std::string_view character) noexcept {
    return character.find_first_of("\"(){}") != std::string_view::npos;
}

void appendPiece(std::string& query, std::string_view piece) {
    if (piece.empty()) return;
    if (!query.empty()) query += ' ';
    query += piece;
}

}  // namespace

std::string gmailSearchPhrase(std::string_view input) noexcept {
    const std::string text = lossyUTF8(input);
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    std::string phrase;
    bool pendingSpace = false;
    // Each pair of neighbouring boundaries encloses one character, so with fewer than two
    // boundaries the loop does not run and the phrase stays empty.
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view c = std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (quotesOrGroups(c) || isWhitespaceCharacter(c)) {
            // A separator is only remembered here and written before the next kept character, so
            // leading and trailing ones vanish: " (a) b " becomes a b.
            pendingSpace = !phrase.empty();
            continue;
        }
        if (pendingSpace) phrase += ' ';
        pendingSpace = false;
        phrase += c;
    }
    if (phrase.find(' ') != std::string::npos) return "\"" + phrase + "\"";
    return phrase;
}

std::string gmailSearchQuery(const SearchQuery& query) noexcept {
    std::string q;
    for (const auto& term : query.terms) {
        std::string piece = gmailSearchPhrase(term.text);
        if (piece.empty()) continue;
        // Cleaning removes every quote of the input, so a leading quote can only be one
        // gmailSearchPhrase added.
        if (term.isPhrase && piece.front() != '"') piece = "\"" + piece + "\"";
        appendPiece(q, piece);
    }
    for (const auto& value : query.from) {
        if (const std::string piece = gmailSearchPhrase(value); !piece.empty()) appendPiece(q, "from:" + piece);
    }
    for (const auto& value : query.to) {
        if (const std::string piece = gmailSearchPhrase(value); !piece.empty()) appendPiece(q, "to:" + piece);
    }
    if (query.hasAttachment) appendPiece(q, "has:attachment");
    if (query.isUnread) appendPiece(q, "is:unread");
    return q;
}

}  // namespace velmo
