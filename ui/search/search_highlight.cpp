#include "ui/search/search_highlight.hpp"

#include <algorithm>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Calls `visit(word, utf16Start, utf16End)` for each word of the text, in order, with the word's
// bytes and its offsets in UTF-16 code units.
template <class Visit>
void forEachWord(std::string_view text, Visit visit) {
    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t offset = 0;  // UTF-16 offset of the character being read
    std::size_t wordByteStart = 0;
    std::size_t wordStart = 0;
    bool inWord = false;
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (isLetterOrNumberCharacter(character)) {
            if (!inWord) {
                inWord = true;
                wordByteStart = boundaries[i];
                wordStart = offset;
            }
        } else if (inWord) {
            inWord = false;
            visit(text.substr(wordByteStart, boundaries[i] - wordByteStart), wordStart, offset);
        }
        offset += utf16Length(character);
    }
    if (inWord) visit(text.substr(wordByteStart), wordStart, offset);
}

bool highlightIsASCIIByte(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// A prefix counts only when it ends between two characters of the word, so a term never matches
// half of a character made of several code points. Between two ASCII letters or digits there is
// always a boundary, which spares the break rules for most words.
bool beginsWithWholeCharacters(std::string_view word, std::string_view prefix) {
    if (!word.starts_with(prefix)) return false;
    if (word.size() == prefix.size()) return true;
    if (!prefix.empty() && highlightIsASCIIByte(prefix.back()) && highlightIsASCIIByte(word[prefix.size()])) {
        return true;
    }
    for (const std::size_t boundary : graphemeBoundaries(word)) {
        if (boundary == prefix.size()) return true;
        if (boundary > prefix.size()) return false;
    }
    return false;
}

bool highlightIsOneCharacter(std::string_view term) {
    if (term.size() <= 1) return true;
    if (std::all_of(term.begin(), term.end(), highlightIsASCIIByte)) return false;
    return graphemeCount(term) < 2;
}

void appendTermsOf(std::string_view text, std::vector<std::string>& terms) {
    forEachWord(text, [&](std::string_view word, std::size_t, std::size_t) {
        std::string term = folded(word);
        if (term.empty() || std::find(terms.begin(), terms.end(), term) != terms.end()) return;
        terms.push_back(std::move(term));
    });
}

}  // namespace

std::vector<std::string_view> searchWordSplit(std::string_view text) {
    std::vector<std::string_view> words;
    forEachWord(text, [&](std::string_view word, std::size_t, std::size_t) { words.push_back(word); });
    return words;
}

bool searchWordMatches(std::string_view term, std::string_view foldedWord) {
    if (highlightIsOneCharacter(term)) return foldedWord == term;
    return beginsWithWholeCharacters(foldedWord, term);
}

std::vector<std::string> SearchHighlight::terms(const std::vector<SearchQuery::Term>& queryTerms,
                                                const std::vector<std::string>& senders) {
    std::vector<std::string> result;
    for (const SearchQuery::Term& term : queryTerms) appendTermsOf(term.text, result);
    for (const std::string& sender : senders) appendTermsOf(sender, result);
    return result;
}

std::vector<SearchHighlight::Range> SearchHighlight::ranges(const std::vector<std::string>& terms,
                                                             std::string_view text) {
    std::vector<Range> result;
    if (terms.empty() || text.empty()) return result;
    forEachWord(text, [&](std::string_view word, std::size_t start, std::size_t end) {
        const std::string foldedWord = folded(word);
        for (const std::string& term : terms) {
            if (searchWordMatches(term, foldedWord)) {
                result.push_back(Range{.lowerBound = start, .upperBound = end});
                return;
            }
        }
    });
    return result;
}

}  // namespace velmo
