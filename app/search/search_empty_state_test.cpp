#include "app/search/search_empty_state.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

TEST_F(SearchViewsTest, AnEmptyResultWithoutDetailOrOffersShowsItsTitleAlone) {
    SearchEmptyState empty(model);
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
    SearchEmptyState empty(model);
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
    ASSERT_EQ(empty.offers(), (std::vector<SearchOffer>{{SearchOffer::Kind::widen, "Search all mail", "Ctrl+0"},
                                                         {SearchOffer::Kind::provider, "Search Gmail too", "Ctrl+G"}}));
    ASSERT_NE(empty.offerRow(), nullptr);

    StyledButton& widen = empty.offerButton(0);
    click(widen);
    EXPECT_EQ(model->search.searchScope(), SearchScope::allMail());
    EXPECT_FALSE(clickedAnimated);

    // The old button, clicked once the search is no longer narrowed, changes nothing.
    const auto before = session();
    click(widen);
    EXPECT_EQ(session(), before);
}

}  // namespace
}  // namespace velmo
