// The search bar's scope chip: the place the search came from, narrowed to or widened from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/inbox_search_fixture.hpp"

namespace velmo {
namespace {

using Chip = InboxModel::SearchScopeChip;

// Walks the chip through on, off, on again and gone. A search opened from a space starts scoped to
// it, so the chip is on at once.
TEST_F(InboxSearchTest, TheChipNarrowsToTheSpaceTheSearchCameFromAndWidensAgain) {
    showSidebar(false, {{"s1", "Home"}, {"s2", "Projects"}});
    showQuery(ThreadQuery{.spaceID = "s2"});
    model->search.openSearch("invoice");
    EXPECT_EQ(model->search.searchScopeChip(), (Chip{"In Projects", true, "Ctrl+0", "Searches all mail instead"}));

    model->search.toggleSearchScopeChip();
    EXPECT_EQ(session().scope, SearchScope::allMail());
    // The key follows the position in the sidebar: s2 is listed second, hence Ctrl+2.
    EXPECT_EQ(model->search.searchScopeChip(), (Chip{"In Projects", false, "Ctrl+2", "Searches Projects only"}));

    model->search.toggleSearchScopeChip();
    EXPECT_EQ(session().scope, SearchScope::space("s2"));

    // Deleted while searching all mail: the chip goes.
    model->search.toggleSearchScopeChip();
    showSidebar(false, {{"s1", "Home"}});
    EXPECT_EQ(model->search.searchScopeChip(), std::nullopt);
    // With no place to switch to, the toggle returns early and the scope stays at all mail.
    model->search.toggleSearchScopeChip();
    EXPECT_EQ(session().scope, SearchScope::allMail());
}

TEST_F(InboxSearchTest, TheChipNeedsAPlaceAndOnlyTheFirstNineSpacesHaveKeys) {
    showQuery(ThreadQuery{});
    model->search.openSearch("invoice");
    EXPECT_EQ(model->search.searchScopeChip(), std::nullopt);

    // A scope other than all mail is a place by itself, so the chip appears although the search
    // came from no space.
    model->search.setSearchScope(SearchScope::trash());
    EXPECT_EQ(model->search.searchScopeChip(), (Chip{"In Trash", true, "Ctrl+0", "Searches all mail instead"}));

    std::vector<SpaceSummary> ten;
    for (int number = 1; number <= 10; ++number) ten.push_back({"s" + std::to_string(number), "Space " + std::to_string(number)});
    showSidebar(false, ten);
    showQuery(ThreadQuery{.spaceID = "s10"});
    // Passing all mail explicitly replaces the start in the space, so the chip is off and offers
    // to narrow. Space 10 sits at index 9, just past the last one with a key, and the chip comes
    // without one.
    model->search.openSearch("invoice", SearchScope::allMail());
    EXPECT_EQ(model->search.searchScopeChip(), (Chip{"In Space 10", false, std::nullopt, "Searches Space 10 only"}));
}

}  // namespace
}  // namespace velmo
