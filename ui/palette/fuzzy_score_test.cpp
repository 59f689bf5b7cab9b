#include "ui/palette/fuzzy_score.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velmo {
namespace {

struct ScoreCase {
    const char* query;
    const char* title;
    std::vector<std::string> keywords;
    double expected;
};

TEST(FuzzyScore, ScoresAbbreviationsByWordStartsGapsAndWeights) {
    const double inside3 = 0.17 * std::pow(0.999, 3);
    const std::vector<ScoreCase> cases{
        {"", "Anything", {}, 1.0},
        {" \t\n", "Anything", {}, 1.0},
        {"Résumé", "resume", {}, 1.0},                    // case and accents folded
        {"ＡＢＣ", "abc", {}, 1.0},                          // full width folded
        {"settings", "Inbox", {"settings"}, 0.95},       // a keyword weighs less
        {"set", "Settings", {}, 0.99},                    // characters left over
        {"ns", "New send", {}, 0.9 * std::pow(0.999, 3) * 0.99},  // s starts a word after a gap of 3
        {"n", "abcn", {}, inside3},                       // the first letter inside a word
        {"an", "abcdn", {}, 0.17 * std::pow(0.3, 2)},     // a later letter after three skipped
        {"new send", "new\t\nsend", {}, 1.0},             // any white space run is one blank
        {"xyz", "New send", {}, 0.0},
        {"nesx", "New send", {}, 0.08 * 0.9 * std::pow(0.999, 2) * 0.99},  // one stray letter from four on
        {"nex", "New send", {}, 0.0},                     // but not in a shorter query
        {"nsqq", "New send", {}, 0.0},
        {"ae", "a@e", {}, 0.8 * 0.999},                   // a word starts after a separator                    // a stray letter twice is not one stray letter
        {"nsxd", "New send", {}, 0.08 * 0.9 * std::pow(0.999, 3) * 0.17 * 0.3},  // the stray letter left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " against " + c.title);
        EXPECT_NEAR(FuzzyScore::score(c.query, c.title, c.keywords), c.expected, 1e-9);
        // The texts normalized beforehand score alike.
        EXPECT_NEAR(FuzzyScore::score(FuzzyScore::preparedQuery(c.query),
                                      FuzzyScore::preparedCandidates(c.title, c.keywords)),
                    c.expected, 1e-9);
    }
}

TEST(FuzzyScore, ForgivesSwappedLettersAndMatchesWordsInAnyOrder) {
    // "ab" stands swapped in "bac": 0.1 times the rest.
    EXPECT_NEAR(FuzzyScore::score("abc", "bac", {}), 0.1, 1e-9);

    // Each word found elsewhere costs 0.9 on the product; the whole query as one abbreviation
    // keeps its own score when that is better.
    const double send = FuzzyScore::score("send", "New send", {});
    const double fresh = FuzzyScore::score("new", "New send", {});
    EXPECT_NEAR(FuzzyScore::score("send new", "New send", {}), 0.9 * send * fresh, 1e-9);
    EXPECT_NEAR(FuzzyScore::score("new send", "New send", {}), 1.0, 1e-9);
    // One word that matches nothing leaves the whole query's score.
    EXPECT_EQ(FuzzyScore::score("send qq", "New send", {}), 0.0);
    // Words may match in different candidates.
    EXPECT_GT(FuzzyScore::score("work ann", "Work", {"ann@example.com"}), 0.0);
}

TEST(FuzzyScore, ScoresAQueryOrTitleLongerThanAnyRealOneByItsFirstCharacters) {
    // A missed query was tried again without each letter, each time over the whole title.
    const std::string longQuery = std::string(128, 'a') + std::string(20'000, 'q');
    const std::string longTitle = std::string(256, 'a') + std::string(20'000, 'b');
    EXPECT_EQ(FuzzyScore::score(longQuery, longTitle, {}), FuzzyScore::score(std::string(128, 'a'), std::string(256, 'a'), {}));
    EXPECT_GT(FuzzyScore::score(longQuery, longTitle, {}), 0.0);
    EXPECT_EQ(FuzzyScore::score(std::string(20'000, 'q') + "a", "a", {}), 0.0);
}

TEST(FuzzyScore, NormalizesToSingleBlanksBetweenFoldedCharacters) {
    EXPECT_EQ(FuzzyScore::normalized("  A\u00A0\t b  "), (FuzzyScore::Text{"a", " ", "b"}));
    EXPECT_EQ(FuzzyScore::normalized("e\u0301"), (FuzzyScore::Text{"e"}));
    EXPECT_TRUE(FuzzyScore::normalized(" \n ").empty());
    // ASCII text is folded to lower case alone; a carriage return and line feed make one blank.
    EXPECT_EQ(FuzzyScore::normalized(" Ab\r\n\tC-\x1c "), (FuzzyScore::Text{"a", "b", " ", "c", "-", "\x1c"}));
    EXPECT_EQ(FuzzyScore::normalized("\x7f\v"), (FuzzyScore::Text{"\x7f"}));
}

}  // namespace
}  // namespace velmo
