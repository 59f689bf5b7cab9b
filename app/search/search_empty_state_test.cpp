/*
 * Checks that an empty result shows the title, detail and offers that fit its search, and that
 * they follow later changes. Each test builds the view first, starts a search, runs the main loop
 * until idle and only then delivers a result without rows, whose summary sets the provider's state
 * and, where needed, the scope.
 */
#include "app/search/search_empty_state.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

TEST_F(SearchViewsTest, AnEmptyResultWithoutDetailOrOffersShowsItsTitleAlone) {
    SearchEmptyState empty(inboxSearch());
    // This search is not narrowed to a space and its provider is unavailable, so there is nothing
    // to widen and no one else to ask.
    model->search.openSearch("zebra");
    main.runUntilIdle();
    SearchSummary summary = summaryWith(SearchSummary::Provider::unavailable);
    deliver({}, summary);
    present(empty);

    EXPECT_EQ(empty.title().get_text(), "Nothing found.");
    EXPECT_EQ(empty.detail(), nullptr);
    EXPECT_EQ(empty.offerRow(), nullptr);
}

TEST_F(SearchViewsTest, AnEmptyNarrowedResultOffersToWidenAndAskGmail) {
    SearchEmptyState empty(inboxSearch());
    searchFromSpace(1);
    model->search.setSearchText("zebra");
    main.runUntilIdle();
    SearchSummary summary = summaryWith(SearchSummary::Provider::available);
    summary.scope = SearchScope::space("s1");
    deliver({}, summary);
    present(empty);

    EXPECT_EQ(empty.title().get_text(), "Nothing found.");
    ASSERT_NE(empty.detail(), nullptr);
    EXPECT_EQ(empty.detail()->get_text(), "Looked in Home.");
    // The order counts: offerButton(0) below has to be the widening one.
    ASSERT_EQ(empty.offers(), (std::vector<SearchOffer>{{SearchOffer::Kind::widen, "Search all mail", "Ctrl+0"},
                                                         {SearchOffer::Kind::provider, "Search Gmail too", "Ctrl+G"}}));
    ASSERT_NE(empty.offerRow(), nullptr);

    StyledButton& widen = empty.offerButton(0);
    click(widen);
    EXPECT_EQ(model->search.searchScope(), SearchScope::allMail());
    EXPECT_FALSE(clickedAnimated);

    // The old button, clicked once the search is no longer narrowed, changes nothing.
    const auto before = session();
    // The button's handler holds its own copy of the kind, so this click asks for widening again.
    click(widen);
    EXPECT_EQ(session(), before);
}

TEST_F(SearchViewsTest, ASpaceRenamedDuringTheSearchIsNamedAnew) {
    SearchEmptyState empty(inboxSearch());
    searchFromSpace(1);
    SearchSummary summary = summaryWith(SearchSummary::Provider::unavailable);
    summary.scope = SearchScope::space("s1");
    model->search.setSearchText("zebra");
    main.runUntilIdle();
    deliver({}, summary);
    ASSERT_NE(empty.detail(), nullptr);
    EXPECT_EQ(empty.detail()->get_text(), "Looked in Home.");

    // No result is delivered after the rename, so the new name can reach the detail only through
    // the derived value.
    showSidebar(false, {{"s1", "House"}, {"s2", "Work"}});
    ASSERT_NE(empty.detail(), nullptr);
    EXPECT_EQ(empty.detail()->get_text(), "Looked in House.");
    // Blank, the search is named after the space in its title too.
    model->search.setSearchText("");
    main.runUntilIdle();
    deliver({}, summary);
    showSidebar(false, {{"s1", "Hearth"}, {"s2", "Work"}});
    EXPECT_EQ(empty.title().get_text(), "Nothing in Hearth.");
}

}  // namespace
}  // namespace velmo
