/*
 * Runs typed searches through the resolver and compares the scope, spaces, query and unknown
 * places that come out, then checks the summary built from a resolved search. Most rows share one
 * list of spaces whose names overlap each other and a built-in place, so exact matches, single
 * prefixes and ambiguous prefixes can all be told apart.
 */
#include "ui/search/resolved_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/search/search_summary.hpp"

namespace velmo {
namespace {

// "Work" is itself a prefix of "Workshop", and "Trash talk" begins like the built-in trash, so
// "wor" and "tr" are both ambiguous here.
const std::vector<SearchSpace> kSpaces = {{"s1", "Work"}, {"s2", "Workshop"}, {"s3", "Trash talk"}};

TEST(ResolvedSearch, ResolvesTypedPlacesAgainstSpacesAndBuiltInPlaces) {
    // The first four fields are the row's label and inputs, the rest what must come out. Where the
    // text names a place, several rows choose a different scope, such as sent for "in:everything",
    // so a resolver that ignored the text would fail them.
    const struct {
        const char* name;
        std::string text;
        SearchScope chosen;
        std::vector<SearchSpace> spaces;
        SearchScope scope;
        std::vector<std::string> spaceIDs;
        std::vector<std::string> querySpaces;
        bool namesScope;
        std::vector<std::string> unknownPlaces;
    } cases[] = {
        {"a chosen space", "budget", SearchScope::space("s1"), kSpaces, SearchScope::space("s1"), {"s1"}, {"Work"}, false, {}},
        {"a deleted space searches all mail", "budget", SearchScope::space("gone"), kSpaces, SearchScope::allMail(), {}, {}, false, {}},
        {"a chosen place", "budget", SearchScope::sent(), kSpaces, SearchScope::sent(), {}, {}, false, {}},
        {"an exact name beats a prefix", "in:work budget", SearchScope::trash(), kSpaces, SearchScope::space("s1"), {"s1"},
         {"Work"}, true, {}},
        {"a prefix of two spaces is unknown", "in:wor", SearchScope::allMail(), kSpaces, SearchScope::allMail(), {}, {},
         true, {"wor"}},
        {"a prefix of one space", "in:works", SearchScope::allMail(), kSpaces, SearchScope::space("s2"), {"s2"},
         {"Workshop"}, true, {}},
        {"a prefix of a space and a place is unknown", "in:tr", SearchScope::allMail(), kSpaces, SearchScope::allMail(),
         {}, {}, true, {"tr"}},
        {"a prefix of a place alone", "in:tr", SearchScope::allMail(), {}, SearchScope::trash(), {}, {}, true, {}},
        {"another word of a place", "in:bin", SearchScope::allMail(), kSpaces, SearchScope::trash(), {}, {}, true, {}},
        {"a place in capitals", "in:TRASH", SearchScope::allMail(), kSpaces, SearchScope::trash(), {}, {}, true, {}},
        {"everything is all mail", "in:everything", SearchScope::sent(), kSpaces, SearchScope::allMail(), {}, {}, true, {}},
        {"anywhere is all mail", "in:anywhere", SearchScope::sent(), kSpaces, SearchScope::allMail(), {}, {}, true, {}},
        {"draft names the drafts", "in:draft", SearchScope::allMail(), kSpaces, SearchScope::drafts(), {}, {}, true, {}},
        {"a prefix of two places is unknown", "in:s", SearchScope::allMail(), kSpaces, SearchScope::allMail(), {}, {},
         true, {"s"}},
        {"the first place wins, the second leaves no trace", "in:trash in:sent", SearchScope::allMail(), kSpaces,
         SearchScope::trash(), {}, {}, true, {}},
        {"one space named twice is listed once", "in:Work in:WORK", SearchScope::allMail(), kSpaces,
         SearchScope::space("s1"), {"s1"}, {"Work"}, true, {}},
        {"a place and a space together", "in:trash in:work", SearchScope::allMail(), kSpaces, SearchScope::trash(),
         {"s1"}, {"Work"}, true, {}},
        {"names fold accents and width", "in:\xEF\xBD\x97ork\xC3\xA9", SearchScope::allMail(), {{"s9", "W\xC3\xB6rk\xC3\xA9"}},
         SearchScope::space("s9"), {"s9"}, {"W\xC3\xB6rk\xC3\xA9"}, true, {}},
        {"a place that names nothing", "in:nowhere in:work", SearchScope::allMail(), kSpaces, SearchScope::space("s1"),
         {"s1"}, {"Work"}, true, {"nowhere"}},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the expectations below are the same lines for
        // every row.
        SCOPED_TRACE(c.name);
        const ResolvedSearch resolved(c.text, c.chosen, c.spaces);
        EXPECT_EQ(resolved.scope, c.scope);
        EXPECT_EQ(resolved.spaceIDs, c.spaceIDs);
        // These are the names as the list spells them, not as typed: "in:WORK" must give "Work".
        EXPECT_EQ(resolved.query.spaces, c.querySpaces);
        EXPECT_EQ(resolved.namesScope, c.namesScope);
        EXPECT_EQ(resolved.unknownPlaces, c.unknownPlaces);
    }
}

TEST(ResolvedSearch, KeepsTheRestOfTheQuery) {
    const ResolvedSearch resolved("\"Quarterly Report\" from:ann in:work is:unread", SearchScope::allMail(), kSpaces);
    // The expected query is parsed from the same text without "in:work", and its spaces are then
    // set by hand to the resolved name. Any change the resolver made to the phrase, the sender or
    // the unread filter would break the equality.
    SearchQuery expected("\"Quarterly Report\" from:ann is:unread");
    expected.spaces = {"Work"};
    EXPECT_EQ(resolved.query, expected);
}

TEST(SearchSummary, DescribesARunOfAResolvedSearch) {
    using Provider = SearchSummary::Provider;
    // "wor" fits both "Work" and "Workshop", so it reaches the summary as an unknown place while
    // the scope stays all mail.
    const SearchSummary summary(ResolvedSearch("\"Quarterly Report\" budget from:\"Dudu Vovo\" in:wor",
                                               SearchScope::allMail(), kSpaces),
                                true, false, Provider::available);
    // The expected terms are in lower case, with the quoted phrase and the quoted sender each
    // split into words, in text order.
    EXPECT_EQ(summary, SearchSummary(SearchScope::allMail(), true, {"quarterly", "report", "budget", "dudu", "vovo"},
                                     {"wor"}, false, true, false, Provider::available));

    // Blank text and a "from:" with no value still count as resting. Any named place ends that,
    // even "in:nowhere", which resolves to nothing.
    const struct {
        const char* text;
        bool isResting;
    } cases[] = {{"", true}, {"  ", true}, {"from:", true}, {"in:work", false}, {"in:nowhere", false},
                 {"to:ann", false}, {"has:attachment", false}, {"is:unread", false}, {"x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Every row has a space chosen, so the resting rows also show that a chosen scope alone
        // does not start a search.
        const SearchSummary resting(ResolvedSearch(c.text, SearchScope::space("s1"), kSpaces), false, true,
                                    Provider::unavailable);
        EXPECT_EQ(resting.isResting, c.isResting);
    }
}

}  // namespace
}  // namespace velmo
