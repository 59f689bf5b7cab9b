#include "app/search/search_completions.hpp"

#include <gtest/gtest.h>

#include "app/design/key_hint.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/gtk/widget_bounds_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/search/search_field.hpp"
#include "app/search/search_views_fixture.hpp"

namespace velmo {
namespace {

class SearchCompletionsTest : public SearchViewsTest {
protected:
    // A search typing "from:" with three known senders to complete it.
    void typeFrom() {
        model->search.openSearch("from:");
        main.runUntilIdle();
        model->search.searchSenders.set({{"Ann", "ann@example.com"}, {"", "bob@example.com"}, {"", "cy@example.com"}});
    }
};

TEST_F(SearchCompletionsTest, OnlyTheFirstOfThreeShowsTheTabCap) {
    SearchCompletions strip(inboxSearch());
    EXPECT_TRUE(strip.suggestions().empty());
    typeFrom();
    ASSERT_EQ(strip.suggestions().size(), 3u);
    ASSERT_NE(strip.keyHint(0), nullptr);
    EXPECT_EQ(strip.keyHint(0)->key(), "Tab");
    EXPECT_EQ(strip.keyHint(1), nullptr);
    EXPECT_EQ(strip.keyHint(2), nullptr);
    for (std::size_t index = 0; index < 3; ++index) EXPECT_FALSE(strip.button(index).button().get_focusable());

    // Out of the field there is nothing to complete.
    model->search.keyboardLeftSearchField();
    EXPECT_TRUE(strip.suggestions().empty());
}

TEST_F(SearchCompletionsTest, TheStripShowsOnlySuggestionsThatFitWholeAndAlwaysTheFirst) {
    SearchCompletions strip(inboxSearch());
    window.set_default_size(300, 60);
    window.set_child(strip);
    model->search.openSearch("from:");
    main.runUntilIdle();
    model->search.searchSenders.set({{"Cal Ortiz", "cal@example.com"},
                                     {"Olivia Hart", "olivia.hart@example.com"},
                                     {"Quinn Adler", "quinn.adler@example.com"}});
    ASSERT_EQ(strip.suggestions().size(), 3u);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return strip.button(0).get_width() > 0; }));
    std::size_t shown = 0;
    for (std::size_t index = 0; index < strip.suggestions().size(); ++index) {
        SCOPED_TRACE(index);
        StyledButton& button = strip.button(index);
        if (!button.get_child_visible()) continue;
        ++shown;
        int least = 0;
        int natural = 0;
        int ignored = 0;
        button.measure(Gtk::Orientation::HORIZONTAL, -1, least, natural, ignored, ignored);
        const Gdk::Rectangle placed = placedIn(button, strip);
        EXPECT_EQ(placed.get_width(), natural) << "a shown suggestion is whole";
        EXPECT_LE(placed.get_x() + placed.get_width(), strip.get_width());
    }
    EXPECT_TRUE(strip.button(0).get_child_visible());
    EXPECT_GE(shown, 1u);
    EXPECT_LT(shown, 3u) << "three people do not fit in 300 points";
}

TEST_F(SearchCompletionsTest, AClickCompletesAndLeavesTheKeyboardInTheField) {
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    SearchField field(inboxSearch());
    SearchCompletions strip(inboxSearch());
    column.append(field);
    column.append(strip);
    window.set_default_size(480, 120);
    window.set_child(column);
    typeFrom();
    ASSERT_TRUE(presentForInput(window, strip));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return strip.button(1).get_width() > 0; }));

    ASSERT_TRUE(clickCentre(strip.button(1)));
    ASSERT_TRUE(iterateMainLoopUntil([&] { main.runUntilIdle(); return session().text == "from:bob@example.com "; }));
    EXPECT_TRUE(session().keyboardInField);
    EXPECT_TRUE(entryHasKeyboard(field));
    EXPECT_EQ(field.entry().get_text(), "from:bob@example.com ");
}

}  // namespace
}  // namespace velmo
