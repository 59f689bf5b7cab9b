/*
 * Checks the strip of completions in three settings: against the model alone, laid out in a window
 * 300 wide, and beside the search field with real pointer input. The first test reads the strip
 * right after the model changes, while the other two wait on the main loop for sizes, scrolling
 * and keyboard focus.
 */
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
        // Set after the pending work has run; two of the senders have no name, just an address.
        model->search.searchSenders.set({{"Ann", "ann@example.com"}, {"", "bob@example.com"}, {"", "cy@example.com"}});
    }
};

TEST_F(SearchCompletionsTest, OnlyTheFirstOfThreeShowsTheTabCap) {
    SearchCompletions strip(inboxSearch());
    // Built before the search opens, so the three suggestions below must arrive through the
    // subscription.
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

TEST_F(SearchCompletionsTest, EverySuggestionShowsWholeOnOneLineAndTheWheelReachesTheLast) {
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
    StyledButton& last = strip.button(2);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return last.get_width() > 0; }));
    int least = 0;
    int tall = 0;
    int ignored = 0;
    strip.measure(Gtk::Orientation::VERTICAL, -1, least, tall, ignored, ignored);
    EXPECT_EQ(tall, SearchCompletions::height);
    for (std::size_t index = 0; index < strip.suggestions().size(); ++index) {
        SCOPED_TRACE(index);
        StyledButton& button = strip.button(index);
        EXPECT_TRUE(button.get_child_visible());
        int natural = 0;
        // A button squeezed by the narrow window would be given less than its natural width.
        button.measure(Gtk::Orientation::HORIZONTAL, -1, least, natural, ignored, ignored);
        EXPECT_EQ(button.get_width(), natural) << "a suggestion is whole";
        EXPECT_EQ(placedIn(button, strip).get_y(), placedIn(strip.button(0), strip).get_y()) << "on the one line";
    }
    // The last button must start beyond the right edge, or the scrolling below would prove
    // nothing.
    ASSERT_GT(placedIn(last, strip).get_x(), strip.get_width()) << "three people do not fit in 300 points";

    // The buttons never take the keyboard: the pointer reaches the last one, a plain wheel as well.
    ASSERT_TRUE(pointAtWidget(strip, 20, strip.get_height() / 2.0));
    // Turns the wheel one click and waits until the offset changes and a frame is painted. It
    // returns false when nothing moves, which ends the loops below at either end of the strip.
    const auto wheel = [&](int button) {
        const double before = strip.scroller().offset();
        xdotool("click " + std::to_string(button));
        return iterateMainLoopUntil([&] { return strip.scroller().offset() != before; }) &&
               waitForPaintedFrames(GTK_WIDGET(strip.gobj()), 1);
    };
    const auto lastIsWhole = [&] {
        const Gdk::Rectangle placed = placedIn(last, strip);
        return placed.get_x() + placed.get_width() <= strip.get_width();
    };
    // X numbers the wheel's directions as buttons: 5 is down, here towards the last suggestion,
    // and 4 is up, back towards the first.
    while (!lastIsWhole() && wheel(5)) {
    }
    EXPECT_TRUE(lastIsWhole()) << "the last suggestion scrolls in whole";
    while (strip.scroller().offset() > 0 && wheel(4)) {
    }
    EXPECT_EQ(placedIn(strip.button(0), strip).get_x(), 0) << "and back to the first";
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
    // The entry must have the keyboard before the click, or the checks that it stays there would
    // say nothing.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return entryHasKeyboard(field); }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return strip.button(1).get_width() > 0; }));

    ASSERT_TRUE(clickCentre(strip.button(1)));
    // Button 1 is the first sender without a name: "from:" stays, and the address and a space
    // follow it.
    ASSERT_TRUE(iterateMainLoopUntil([&] { main.runUntilIdle(); return session().text == "from:bob@example.com "; }));
    EXPECT_TRUE(session().keyboardInField);
    // The session's own record of the keyboard is checked above, the entry's actual focus here.
    EXPECT_TRUE(entryHasKeyboard(field));
    EXPECT_EQ(field.entry().get_text(), "from:bob@example.com ");
}

}  // namespace
}  // namespace velmo
