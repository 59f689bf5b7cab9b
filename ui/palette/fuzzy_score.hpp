#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// How well a typed query matches a title and its keywords, as an abbreviation: the query's
// characters must appear in order, not necessarily side by side. Letters that continue a match or
// start a word cost little, letters inside words and skipped characters cost more; one pair of
// swapped letters and, from four characters on, one stray letter are forgiven. Texts are compared
// folded (case, diacritics, width) character by character, white space runs as one blank.
struct FuzzyScore {
    // A normalized text: its user-perceived characters, folded, with no blank at either end and
    // never two in a row.
    using Text = std::vector<std::string>;

    // A text to match against, with the weight its score is multiplied by.
    struct Candidate {
        Text text;
        double weight = 1.0;
    };

    // From 0 (no match) to 1 (a perfect one); the title weighs 1.0, each keyword 0.95, and a query
    // with nothing but white space scores 1.0. A query of several words may also match word by word,
    // anywhere and in any order, at a factor 0.9 on the product of their scores.
    [[nodiscard]] static double score(std::string_view query, std::string_view title,
                                      const std::vector<std::string>& keywords);

    // A query normalized once, with its words, to score against many commands.
    struct Query {
        Text text;
        std::vector<Text> words;  // split at blanks
    };

    // The same score over texts normalized beforehand, so that a palette rebuild normalizes each
    // query, title and keyword once.
    [[nodiscard]] static double score(const Query& query, const std::vector<Candidate>& candidates);
    [[nodiscard]] static Query preparedQuery(std::string_view query);
    // The title with weight 1.0, then each keyword with 0.95.
    [[nodiscard]] static std::vector<Candidate> preparedCandidates(std::string_view title,
                                                                   const std::vector<std::string>& keywords);

    [[nodiscard]] static Text normalized(std::string_view text);
    // The best weighted score of the query over the candidates; 0 when none matches.
    [[nodiscard]] static double bestMatch(const Text& query, const std::vector<Candidate>& candidates);
};

}  // namespace velmo
