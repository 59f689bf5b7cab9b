#include <gtest/gtest.h>

#include "app/design/styled_button.hpp"
#include "app/search/search_empty_state.hpp"
#include "app/search/search_views_fixture.hpp"
#include "app/window/window_actions_fixture.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/window/search_keys.hpp"

namespace velmo {
namespace {

// The empty result's "Search Gmail too" names the search's command whose key it shows, and a click
// asks Gmail through that command, as the key does.
TEST_F(SearchViewsTest, TheGmailOfferRunsTheCommandOfItsKey) {
    SearchKeys keys;
    const Subscription bound = keys.bindCommands(*model);
    WindowActionsFixture actions(window, model->commands);
    SearchEmptyState empty(inboxSearch());
    model->search.openSearch("zebra");
    main.runUntilIdle();
    deliver({}, summaryWith(SearchSummary::Provider::available));
    present(empty);

    ASSERT_EQ(empty.offers().size(), 1u);
    const SearchOffer& offer = empty.offers()[0];
    ASSERT_EQ(offer.kind, SearchOffer::Kind::provider);
    const CommandCall call = CommandCall::of(ShortcutAction::searchProvider);
    const auto strokes = CommandTable::keys(call);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(offer.key, strokes.front().hint());
    EXPECT_EQ(empty.offerButton(0).button().get_action_name().raw(), CommandTable::find(call.id)->actionName());

    click(empty.offerButton(0));
    EXPECT_TRUE(session().asksProvider);
}

}  // namespace
}  // namespace velmo
