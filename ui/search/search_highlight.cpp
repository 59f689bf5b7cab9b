#include "ui/search/search_highlight.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/text_folding.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// Calls `visit(word, utf16Start, utf16End)` for each word of the text, in order, with the word's
// bytes and its offsets in UTF-16 code units.
template <class Visit>
void forEachWord(std::string_view text, Visit visit);

bool highlightIsASCIIByte(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// Every byte of ASCII text is a character of its own for words (CR LF is one character, but
// neither is a letter), which spares the break rules' set-up that a search of many short terms
// paid per term.
std::vector<std::size_t> wordCharacterBoundaries(std::string_view text) {
    if (!std::all_of(text.begin(), text.end(), highlightIsASCIIByte)) return graphemeBoundaries(text);
    std::vector<std::size_t> boundaries(text.size() + 1);
    for (std::size_t i = 0; i < boundaries.size(); ++i) boundaries[i] = i;
    return boundaries;
}

template <class Visit>
void forEachWord(std::string_view text, Visit visit) {
    const std::vector<std::size_t> boundaries = wordCharacterBoundaries(text);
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
        if (!term.empty()) terms.push_back(std::move(term));
    });
}

// The longer terms as a byte trie, so a word is tested against every term in one walk of its
// bytes rather than once per term; one-character terms match whole words only.
class HighlightTerms {
public:
    explicit HighlightTerms(const std::vector<std::string>& terms) {
        nodes_.emplace_back();
        for (const std::string& term : terms) {
            if (highlightIsOneCharacter(term)) {
                wholeWords_.insert(term);
                continue;
            }
            std::uint32_t node = 0;
            for (const char c : term) {
                const auto [child, added] = children_.try_emplace(edge(node, c), static_cast<std::uint32_t>(nodes_.size()));
                if (added) nodes_.emplace_back();
                node = child->second;
            }
            nodes_[node].endsTerm = true;
        }
    }

    // Whether some term matches the folded word, by the rules of searchWordMatches.
    [[nodiscard]] bool matches(std::string_view foldedWord) const {
        if (!wholeWords_.empty() && wholeWords_.contains(std::string(foldedWord))) return true;
        std::vector<std::size_t> boundaries;
        std::uint32_t node = 0;
        for (std::size_t length = 1; length <= foldedWord.size(); ++length) {
            const auto child = children_.find(edge(node, foldedWord[length - 1]));
            if (child == children_.end()) return false;
            node = child->second;
            if (!nodes_[node].endsTerm) continue;
            if (length == foldedWord.size()) return true;
            if (highlightIsASCIIByte(foldedWord[length - 1]) && highlightIsASCIIByte(foldedWord[length])) return true;
            if (boundaries.empty()) boundaries = graphemeBoundaries(foldedWord);
            if (std::binary_search(boundaries.begin(), boundaries.end(), length)) return true;
        }
        return false;
    }

private:
    struct Node {
        bool endsTerm = false;
    };
    static std::uint64_t edge(std::uint32_t node, char c) {
        return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
    }

    std::vector<Node> nodes_;
    std::unordered_map<std::uint64_t, std::uint32_t> children_;
    std::unordered_set<std::string> wholeWords_;
};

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
    std::vector<std::string> words;
    for (const SearchQuery::Term& term : queryTerms) appendTermsOf(term.text, words);
    for (const std::string& sender : senders) appendTermsOf(sender, words);
    // Each word once, found through an open-addressed table of word positions, so that a text of
    // many distinct words stays linear (a search per word made a megabyte take 25 s).
    std::size_t slots = 16;
    while (slots < 2 * words.size()) slots *= 2;
    std::vector<std::uint32_t> table(slots, 0);  // a word's position + 1, or 0 for a free slot
    std::vector<bool> first(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::size_t slot = std::hash<std::string>{}(words[i]) & (slots - 1);
        while (table[slot] != 0 && words[table[slot] - 1] != words[i]) slot = (slot + 1) & (slots - 1);
        first[i] = table[slot] == 0;
        if (first[i]) table[slot] = static_cast<std::uint32_t>(i + 1);
    }
    std::vector<std::string> result;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (first[i]) result.push_back(std::move(words[i]));
    }
    return result;
}

std::vector<SearchHighlight::Range> SearchHighlight::ranges(const std::vector<std::string>& terms,
                                                             std::string_view text) {
    std::vector<Range> result;
    if (terms.empty() || text.empty()) return result;
    // Every matching term marks the same range, so which one matches first does not matter.
    const HighlightTerms index(terms);
    forEachWord(text, [&](std::string_view word, std::size_t start, std::size_t end) {
        if (index.matches(folded(word))) result.push_back(Range{.lowerBound = start, .upperBound = end});
    });
    return result;
}

}  // namespace velmo
