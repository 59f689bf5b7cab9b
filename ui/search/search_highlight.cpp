#include "ui/search/search_highlight.hpp"

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// A prefix counts only when it ends between two characters of the word, so a term never matches
// half of a character made of several code points.
bool beginsWithWholeCharacters(const std::string& word, const std::string& prefix) {
    if (word.compare(0, prefix.size(), prefix) != 0) return false;
    if (word.size() == prefix.size()) return true;
    for (const std::size_t boundary : graphemeBoundaries(word)) {
        if (boundary == prefix.size()) return true;
        if (boundary > prefix.size()) return false;
    }
    return false;
}

bool termMatches(const std::string& term, const std::string& foldedWord) {
    if (graphemeCount(term) < 2) return foldedWord == term;
    return beginsWithWholeCharacters(foldedWord, term);
}

}  // namespace

std::vector<SearchHighlight::Range> SearchHighlight::ranges(const std::vector<std::string>& terms,
                                                             std::string_view text) {
    std::vector<Range> result;
    if (terms.empty() || text.empty()) return result;

    const std::vector<std::size_t> boundaries = graphemeBoundaries(text);
    std::size_t offset = 0;  // UTF-16 offset of the character being read
    std::size_t wordByteStart = 0;
    std::size_t wordStart = 0;
    bool inWord = false;
    const auto endWord = [&](std::size_t byteEnd, std::size_t end) {
        if (!inWord) return;
        inWord = false;
        const std::string foldedWord = folded(text.substr(wordByteStart, byteEnd - wordByteStart));
        for (const std::string& term : terms) {
            if (termMatches(term, foldedWord)) {
                result.push_back(Range{.lowerBound = wordStart, .upperBound = end});
                return;
            }
        }
    };
    for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const std::string_view character = text.substr(boundaries[i], boundaries[i + 1] - boundaries[i]);
        if (isLetterOrNumberCharacter(character)) {
            if (!inWord) {
                inWord = true;
                wordByteStart = boundaries[i];
                wordStart = offset;
            }
        } else {
            endWord(boundaries[i], offset);
        }
        offset += utf16Length(character);
    }
    endWord(text.size(), offset);
    return result;
}

}  // namespace velmo
