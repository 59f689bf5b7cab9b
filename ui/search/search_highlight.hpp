#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/search_query.hpp"

namespace velmo {

// The words of a text, in order and not folded: the pieces between characters that are neither
// letters nor numbers (of any script), empty ones dropped. Search texts and shown texts alike.
[[nodiscard]] std::vector<std::string_view> searchWordSplit(std::string_view text);

// Whether a folded search word matches a folded word of a text: a word of one character matches
// only the word equal to it, a longer one every word that begins with it at a character boundary.
[[nodiscard]] bool searchWordMatches(std::string_view term, std::string_view foldedWord);

// Which words of a shown text (a subject, a snippet, an excerpt) match the current search, so that
// rows can mark them. Works on words and word prefixes: the search word "budget" marks "budgets".
struct SearchHighlight {
    // Half-open, in UTF-16 code units of the shown text, where the interface counts offsets.
    struct Range {
        std::size_t lowerBound = 0;
        std::size_t upperBound = 0;
        bool operator==(const Range&) const = default;
    };

    // The terms to highlight for a search: the words of its free terms, then of its sender
    // values, folded, each once, in that order. A word is a run of letters and numbers of any
    // script, so a quoted phrase gives its words.
    [[nodiscard]] static std::vector<std::string> terms(const std::vector<SearchQuery::Term>& queryTerms,
                                                        const std::vector<std::string>& senders);

    // `terms` are distinct, non-empty folded words (see platform/text's `folded`), taken as given.
    // A word is a run of letters and numbers of any script. A term of one character marks only a
    // word that folds to it; a longer one every word whose folded form begins with it. The first
    // matching term decides, so ranges come in text order and never overlap; no terms or an empty
    // text give none.
    [[nodiscard]] static std::vector<Range> ranges(const std::vector<std::string>& terms, std::string_view text);
};

}  // namespace velmo
