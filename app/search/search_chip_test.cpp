/*
 * Checks that a click on the chip opens the search and hides the chip, and that closing the search
 * brings it back.
 */
#include "app/search/search_chip.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

TEST_F(SearchViewsTest, TheSearchChipOpensTheSearchWithTheKeyboardInItsField) {
    SearchChip chip(std::shared_ptr<InboxSearch>(model, &model->search));
    present(chip);
    EXPECT_TRUE(chip.get_visible());
    EXPECT_EQ(chip.keyHint().key(), "/");
    EXPECT_FALSE(std::get<ChipButtonStyle>(chip.button().style()).isOn);

    click(chip.button());
    ASSERT_TRUE(model->search.session.get());
    EXPECT_TRUE(session().keyboardInField);
    EXPECT_FALSE(clickedAnimated);
    // The scope chip takes its place while the search is open.
    EXPECT_FALSE(chip.get_visible());

    model->search.dismissSearch();
    // Pending work of the main loop gets its turn before the chip is expected back.
    main.runUntilIdle();
    EXPECT_TRUE(chip.get_visible());
}

}  // namespace
}  // namespace velmo
