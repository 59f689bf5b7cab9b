// The search field's keys: Down and Up through the recent searches or the results, Return,
// Escape, Tab's suggestion, and the recent searches themselves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

class InboxSearchFieldTest : public InboxSearchTest {
public:
    // Three recent searches, "c" the newest.
    void rememberThree() {
        // Goes through the model's own store edit, so the published recentSearches are filled too
        // and not just the store.
        model->search.editRecentSearchStore([](RecentSearches& store) {
            for (const char* text : {"a", "b", "c"}) store.record(text);
        });
    }
};

TEST_F(InboxSearchFieldTest, DownAndUpInABlankSearchMoveThroughTheRecentSearchesWithoutWrapping) {
    rememberThree();
    model->search.openSearch();
    std::vector<std::optional<int>> highlights;
    // Four presses over three entries: the last one computes index 3 and is held at 2.
    for (int press = 0; press < 4; ++press) {
        model->search.moveSearchSelection(true);
        highlights.push_back(session().recentHighlight);
    }
    EXPECT_EQ(highlights, (std::vector<std::optional<int>>{0, 1, 2, 2}));

    model->search.highlightRecentSearch(std::nullopt);
    // Up without a highlight starts from the count, 3, and so lands on 2.
    model->search.moveSearchSelection(false);
    EXPECT_EQ(session().recentHighlight, 2);
    model->search.highlightRecentSearch(0);
    model->search.moveSearchSelection(false);
    EXPECT_EQ(session().recentHighlight, std::nullopt);

    // An index past the recent searches is ignored; typing removes the highlight.
    model->search.highlightRecentSearch(1);
    // 3 equals the number of entries, the first index out of range.
    model->search.highlightRecentSearch(3);
    EXPECT_EQ(session().recentHighlight, 1);
    model->search.setSearchText("i");
    EXPECT_EQ(session().recentHighlight, std::nullopt);
}

TEST_F(InboxSearchFieldTest, ReturnSearchesTheHighlightedRecentTextInABlankSearch) {
    rememberThree();
    model->search.openSearch();
    // Read after openSearch, so the difference counts only the focus request that Return makes.
    const auto requests = session().focusRequests;
    // Index 1 is the middle of three, so "b" is expected from whichever end the list is ordered.
    model->search.highlightRecentSearch(1);
    model->search.submitSearch();
    EXPECT_EQ(session().text, "b");
    EXPECT_EQ(session().focusRequests, requests + 1);
    EXPECT_TRUE(session().keyboardInField);
}

TEST_F(InboxSearchFieldTest, ReturnWithResultsSelectsTheFirstThreadThenOpensTheSelectedRow) {
    model->search.openSearch("invoice");
    main.runUntilIdle();
    model->search.submitSearch();  // no results yet: nothing happens
    // submitSearch stops at the zero thread count, before it remembers the text or takes the
    // keyboard out of the field.
    EXPECT_TRUE(session().keyboardInField);
    EXPECT_TRUE(model->search.recentSearches->empty());

    deliver(resultSections(3), summaryWith(SearchSummary::Provider::unavailable));
    // Starts from another region, so finding the list region afterwards proves that submitSearch
    // set it.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    model->search.submitSearch();
    EXPECT_FALSE(session().keyboardInField);
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_TRUE(model->showsFocusRing.get());
    // No row was selected, so this Return went through the host's focusList; opening a thread is
    // left to the next one.
    EXPECT_EQ(model->selectedRow.get(), model->layout->firstThreadRow());
    EXPECT_FALSE(model->openThread.get());
    EXPECT_EQ(model->search.recentSearches.get(), std::vector<std::string>{"invoice"});

    // A row is selected now, so the same call performs the open command on thread 0.
    model->search.submitSearch();
    ASSERT_TRUE(model->openThread.get());
    EXPECT_EQ(model->openThread.get()->id, foundThread(0).id);
}

TEST_F(InboxSearchFieldTest, DownWithSomethingToLookForMovesTheListSelection) {
    searchWithResults();
    // The text is not blank, so Down becomes the host's selectNext instead of moving a highlight
    // through the recent searches.
    model->search.moveSearchSelection(true);
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    EXPECT_EQ(model->selectedRow.get(), model->layout->firstThreadRow());
}

TEST_F(InboxSearchFieldTest, TheFirstEscapeClearsTheTextAndTheSecondClosesTheSearch) {
    searchWithResults();
    // Takes the keyboard out first, so that keyboardInField being true below can only come from
    // escapeSearch asking for the focus.
    model->search.keyboardLeftSearchField();
    model->search.escapeSearch();
    ASSERT_TRUE(model->search.session.get());
    EXPECT_EQ(session().text, "");
    EXPECT_TRUE(session().keyboardInField);
    // Clearing the text is silent; only the close is announced.
    EXPECT_TRUE(announced.empty());

    model->search.escapeSearch();
    EXPECT_FALSE(model->search.session.get());
    EXPECT_EQ(announced, std::vector<std::string>{"Search closed"});
}

TEST_F(InboxSearchFieldTest, TabCompletesWithTheFirstSuggestionAndWithoutOneChangesNothing) {
    model->search.openSearch("invoice fro");
    EXPECT_FALSE(model->search.searchSuggestions().empty());
    // Suggestions depend on the keyboard being in the field, so the same text now offers none and
    // accepting has nothing to take.
    model->search.keyboardLeftSearchField();
    EXPECT_TRUE(model->search.searchSuggestions().empty());
    const auto requests = session().focusRequests;
    model->search.acceptSearchSuggestion();
    EXPECT_EQ(session().text, "invoice fro");
    EXPECT_EQ(session().focusRequests, requests);
    EXPECT_FALSE(session().keyboardInField);

    model->search.keyboardEnteredSearchField();
    // Read before accepting, because accepting rewrites the text the suggestions are made from.
    const auto first = model->search.searchSuggestions().front();
    model->search.acceptSearchSuggestion();
    // The expected text comes from applying the same completion to a fresh input, which keeps the
    // test independent of what the first suggestion is.
    SearchInput expected{"invoice fro"};
    expected.apply(first);
    EXPECT_EQ(session().text, expected.text);
    // rfind with position 0 can match only at the start, so this checks that the word before the
    // completed one survives.
    EXPECT_EQ(session().text.rfind("invoice ", 0), 0u);
    EXPECT_EQ(session().focusRequests, requests + 1);
}

TEST_F(InboxSearchFieldTest, ClearingTheRecentSearchesWorksWithoutASearchAndIsSaid) {
    rememberThree();
    // No search was opened, so this also covers the path that has no session highlight to reset.
    model->search.clearRecentSearches();
    EXPECT_TRUE(model->search.recentSearches->empty());
    // The published list and the store behind it are checked separately, as both have to end up
    // empty.
    EXPECT_TRUE(model->search.recentSearchStore().texts().empty());
    EXPECT_EQ(announced, std::vector<std::string>{"Recent searches cleared"});
}

}  // namespace
}  // namespace velmo
