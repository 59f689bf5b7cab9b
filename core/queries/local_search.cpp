#include "core/queries/local_search.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo::LocalSearch {
namespace {

// A character whose base is a letter or number, and that carries no ASCII besides letters and
// digits. The second test matters where a cluster begins with a prepended letter (Malayalam dot
// reph, U+0D4E) and swallows the next character, which may be a double quote.
bool isWordCharacter(std::string_view character) noexcept {
    const bool plainASCII = std::all_of(character.begin(), character.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    });
    return plainASCII && isLetterOrNumberCharacter(character);
}

// Maximal runs of word characters; everything else (white space, punctuation, symbols, quotes,
// stars, colons, hyphens) only separates them.
std::vector<std::string> words(std::string_view input) {
    const std::string text = lossyUTF8(input);
    const std::vector<std::size_t> bounds = graphemeBoundaries(text);
    std::vector<std::string> found;
    std::string word;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const std::string_view c = std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]);
        if (isWordCharacter(c)) {
            word += c;
        } else if (!word.empty()) {
            found.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) found.push_back(std::move(word));
    return found;
}

// "w1 w2"* with the star for a prefix query on the last word, which a one-character word never
// gets: it would match nearly every row.
std::optional<std::string> phrase(std::string_view text, bool mayBePrefix) {
    const std::vector<std::string> found = words(text);
    if (found.empty()) return std::nullopt;
    std::string piece = "\"";
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) piece += ' ';
        piece += found[i];
    }
    piece += '"';
    if (mayBePrefix && graphemeCount(found.back()) >= 2) piece += '*';
    return piece;
}

}  // namespace

std::optional<std::string> matchExpression(const std::vector<SearchQuery::Term>& terms,
                                           const std::vector<std::string>& from) noexcept {
    std::vector<std::string> pieces;
    for (const auto& term : terms) {
        if (auto piece = phrase(term.text, !term.isPhrase)) pieces.push_back(std::move(*piece));
    }
    for (const auto& sender : from) {
        if (auto piece = phrase(sender, true)) pieces.push_back("(sender : " + *piece + ")");
    }
    if (pieces.empty()) return std::nullopt;
    std::string expression;
    for (const auto& piece : pieces) {
        if (!expression.empty()) expression += " AND ";
        expression += piece;
    }
    return expression;
}

}  // namespace velmo::LocalSearch
