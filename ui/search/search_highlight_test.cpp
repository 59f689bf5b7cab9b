/*
 * Checks the two static halves of search highlighting through tables of cases: which words of a
 * shown text get marked, and which folded terms a query and its senders yield. The range cases
 * pass terms already folded, since ranges folds only the text. A last test switches ICU's default
 * locale to show that folding does not depend on it.
 */
#include "ui/search/search_highlight.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace velmo {
namespace {

using HighlightRanges = std::vector<SearchHighlight::Range>;

// Offsets are UTF-16 units, not bytes: in the emoji case the emoji takes two units and the space
// one, so the word starts at 3, and its accented letter counts once, ending it at 7.
TEST(SearchHighlight, MarksWholeWordsThatBeginWithATerm) {
    const struct {
        const char* name;
        std::vector<std::string> terms;
        std::string text;
        HighlightRanges ranges;
    } cases[] = {
        {"a prefix marks the whole word", {"budget"}, "Budgets due: budget", {{0, 7}, {13, 19}}},
        {"inside a word is no match", {"get"}, "budget", {}},
        {"case, accents and width fold", {"resume"}, "R\xC3\xA9sum\xC3\xA9 \xEF\xBC\xB2\xEF\xBD\x85sume",
         {{0, 6}, {7, 13}}},
        {"a one-character term needs the whole word", {"a"}, "a apple A", {{0, 1}, {8, 9}}},
        {"digits are words too", {"2024"}, "Q4-2024 plan", {{3, 7}}},
        {"punctuation and marks split words", {"lee"}, "ann.lee@example.com", {{4, 7}}},
        {"offsets count UTF-16 units", {"cafe"}, "\xF0\x9F\x98\x80 caf\xC3\xA9!", {{3, 7}}},
        {"the first matching term decides, once per word", {"re", "report"}, "report", {{0, 6}}},
        {"no terms", {}, "anything", {}},
        {"no text", {"x"}, "", {}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchHighlight::ranges(c.terms, c.text), c.ranges);
    }
}

// Order is part of the contract: terms keep their first appearance, so a sender word already given
// by the query adds nothing.
TEST(SearchHighlight, TermsAreTheDistinctFoldedWordsOfTermsAndSenders) {
    using Term = SearchQuery::Term;
    const struct {
        const char* name;
        std::vector<Term> terms;
        std::vector<std::string> senders;
        std::vector<std::string> expected;
    } cases[] = {
        {"a repeated word is one term", {{"budget", false}, {"budget", false}}, {}, {"budget"}},
        {"words that fold alike are one term", {{"M\xC3\xBCller", false}, {"muller", false}}, {}, {"muller"}},
        {"a phrase gives its words", {{"Quarterly Report", true}}, {}, {"quarterly", "report"}},
        {"senders come after the terms", {{"Q3-report", false}}, {"Dudu Vovo", "report"},
         {"q3", "report", "dudu", "vovo"}},
        {"pieces without letters or numbers give nothing", {{"--", false}, {"has:pdf", false}}, {"ann@x.org"},
         {"has", "pdf", "ann", "x", "org"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchHighlight::terms(c.terms, c.senders), c.expected);
    }
}

TEST(SearchHighlight, TermsFoldTheSameInATurkishLocale) {
    const icu::Locale previous = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const auto terms = SearchHighlight::terms({{"ISTANBUL \xC4\xB0zmir", false}}, {});
    // The default locale is process-wide, so it is put back before the expectation, once the terms
    // are computed.
    icu::Locale::setDefault(previous, status);
    // Without a locale the dotted capital keeps its dot as a dropped mark; the plain capital is "i".
    EXPECT_EQ(terms, (std::vector<std::string>{"istanbul", "izmir"}));
}

}  // namespace
}  // namespace velmo
