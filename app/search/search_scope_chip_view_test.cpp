/*
 * Drives the chip through the fixture's search model and compares its title, state and key as one
 * string. The tests cover clicks, a search opened from all mail, and a space that is removed or
 * renamed while the search is open.
 */
#include "app/search/search_scope_chip_view.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

class SearchScopeChipViewTest : public SearchViewsTest {
protected:
    // "title, on|off, key" of the chip shown, or "none".
    static std::string shown(const SearchScopeChipView& chip) {
        // Reads the widget's own visible flag, so a chip that is in no window can be checked too.
        if (!chip.get_visible() || !chip.shown()) return "none";
        const auto& face = *chip.shown();
        return face.title + (face.isOn ? ", on, " : ", off, ") + (chip.keyHint() ? chip.keyHint()->key() : "no key");
    }
};

TEST_F(SearchScopeChipViewTest, NarrowsAndWidensTheSearchFromTheSpaceItCameFrom) {
    SearchScopeChipView chip(inboxSearch());
    EXPECT_EQ(shown(chip), "none");

    searchFromSpace(2);
    present(chip);
    EXPECT_EQ(shown(chip), "In Work, on, Ctrl+0");
    EXPECT_EQ(chip.shown()->hint, "Searches all mail instead");
    EXPECT_TRUE(std::get<ChipButtonStyle>(chip.button().style()).isOn);

    click(chip.button());
    EXPECT_EQ(model->search.searchScope(), SearchScope::allMail());
    // Widened, the chip still names Work, and its key turns from Ctrl+0 into the one that narrows
    // again.
    EXPECT_EQ(shown(chip), "In Work, off, Ctrl+2");
    EXPECT_EQ(chip.shown()->hint, "Searches Work only");
    EXPECT_FALSE(std::get<ChipButtonStyle>(chip.button().style()).isOn);

    click(chip.button());
    EXPECT_EQ(model->search.searchScope(), SearchScope::space("s2"));
    EXPECT_EQ(shown(chip), "In Work, on, Ctrl+0");
    // The flag gathers with |=, so this one check covers both clicks above.
    EXPECT_FALSE(clickedAnimated);

    // Widened, then the space goes: nothing is left to offer.
    click(chip.button());
    showSidebar(false, {{"s1", "Home"}});
    EXPECT_EQ(shown(chip), "none");
}

TEST_F(SearchScopeChipViewTest, ASearchFromAllMailShowsNoChipUntilItIsNarrowed) {
    SearchScopeChipView chip(inboxSearch());
    model->search.openSearch();
    main.runUntilIdle();
    EXPECT_EQ(shown(chip), "none");

    // The chip was built before this choice, so its appearance comes through the subscription.
    model->search.chooseSearchScope(1);
    main.runUntilIdle();
    EXPECT_EQ(shown(chip), "In Home, on, Ctrl+0");
}

TEST_F(SearchScopeChipViewTest, NamesASpaceRenamedWhileTheSearchIsOpen) {
    SearchScopeChipView chip(inboxSearch());
    searchFromSpace(2);
    EXPECT_EQ(shown(chip), "In Work, on, Ctrl+0");

    // Before any list shows, and once results are in.
    showSidebar(false, {{"s1", "Home"}, {"s2", "Office"}});
    EXPECT_EQ(shown(chip), "In Office, on, Ctrl+0");
    // Results for the narrowed scope arrive first, then the search is widened, so the second
    // rename has to reach a chip that is off.
    SearchSummary summary = summaryWith(SearchSummary::Provider::available);
    summary.scope = SearchScope::space("s2");
    deliver(resultSections(2), summary);
    model->search.chooseSearchScope(0);
    main.runUntilIdle();
    showSidebar(false, {{"s1", "Home"}, {"s2", "Studio"}});
    EXPECT_EQ(shown(chip), "In Studio, off, Ctrl+2");
    EXPECT_EQ(chip.shown()->hint, "Searches Studio only");
}

}  // namespace
}  // namespace velmo
