/*
 * Drives the view with a real search model and checks its rows, highlight, clicks and clearing.
 * The tests fill the store and open the search first and build the view after that, so its first
 * rows come from the refresh in the constructor; later ones follow the model's changes.
 */
#include "app/search/recent_searches_view.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

TEST_F(SearchViewsTest, RecentSearchesShowThePromptAloneWithoutAny) {
    model->search.setRecentSearchStore(RecentSearches(nullptr, "recent", 8));
    model->search.openSearch();
    main.runUntilIdle();
    // Shares the ownership of the model while pointing at the search inside it, so the view keeps
    // the whole model alive.
    RecentSearchesView recents(std::shared_ptr<InboxSearch>(model, &model->search));
    present(recents);
    EXPECT_EQ(recents.rowCount(), 0u);
    EXPECT_TRUE(recents.prompt().get_visible());
    EXPECT_EQ(recents.prompt().get_text(), "Type a word, a name or an address.");
    EXPECT_FALSE(recents.header().get_visible());
}

TEST_F(SearchViewsTest, TheHighlightedRecentSearchIsSelectedWithTheEnterCap) {
    model->search.setRecentSearchStore(RecentSearches(nullptr, "recent", 8));
    model->search.editRecentSearchStore([](RecentSearches& store) {
        // Recorded later means shown higher: "invoice from ann" becomes row 0 and "older" row 1.
        store.record("older");
        store.record("invoice from ann");
    });
    model->search.openSearch();
    main.runUntilIdle();
    RecentSearchesView recents(std::shared_ptr<InboxSearch>(model, &model->search));
    present(recents);
    ASSERT_EQ(recents.rowCount(), 2u);
    EXPECT_FALSE(recents.prompt().get_visible());
    EXPECT_TRUE(recents.header().get_visible());
    EXPECT_EQ(recents.rowKeyHint(0), nullptr);

    // From no highlight, one move lands on the newest row.
    model->search.moveSearchSelection(true);
    EXPECT_TRUE(recents.isRowHighlighted(0));
    EXPECT_FALSE(recents.isRowHighlighted(1));
    ASSERT_NE(recents.rowKeyHint(0), nullptr);
    EXPECT_EQ(recents.rowKeyHint(0)->key(), "Enter");
    EXPECT_EQ(recents.rowKeyHint(1), nullptr);
    EXPECT_FALSE(recents.rowButton(0).button().get_focusable());

    // A click runs that search again.
    click(recents.rowButton(1));
    EXPECT_EQ(session().text, "older");
    EXPECT_FALSE(clickedAnimated);
}

TEST_F(SearchViewsTest, ClearEmptiesTheRecentSearchesAndSaysSo) {
    model->search.setRecentSearchStore(RecentSearches(nullptr, "recent", 8));
    model->search.editRecentSearchStore([](RecentSearches& store) { store.record("invoice"); });
    model->search.openSearch();
    main.runUntilIdle();
    RecentSearchesView recents(std::shared_ptr<InboxSearch>(model, &model->search));
    present(recents);
    // Emptied here so that the comparison below sees just what comes after this point.
    announced.clear();

    click(recents.clearButton());
    EXPECT_EQ(recents.rowCount(), 0u);
    EXPECT_TRUE(recents.prompt().get_visible());
    EXPECT_EQ(announced, std::vector<std::string>{"Recent searches cleared"});
}

}  // namespace
}  // namespace velmo
