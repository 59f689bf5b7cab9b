/*
 * Takes a single button through hover, click and the disabled state with a real pointer, checking
 * its size, its glyph's colour class and how often its action ran.
 */
#include "app/composer/remove_button.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>

#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

// Looks at the style class, not at pixels, so it tells which token was chosen and not how it is
// drawn.
bool glyphPaintedIn(RemoveButton& button, ColorToken token) {
    return button.glyph().has_css_class(GtkTokenSheet::foregroundClass(token));
}

}  // namespace

TEST(RemoveButton, ItsGlyphTurnsPrimaryUnderThePointerUnlessDisabledAndAClickRunsTheAction) {
    GtkStarted started;
    int removed = 0;
    RemoveButton button("Remove Ann", [&] { ++removed; });
    Gtk::Label away("away");
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    button.set_halign(Gtk::Align::START);
    column.append(button);
    column.append(away);
    Gtk::Window window;
    window.set_decorated(false);
    window.set_child(column);
    ASSERT_TRUE(presentForInput(window, button));
    EXPECT_EQ(button.get_width(), 24);
    EXPECT_EQ(button.get_height(), 24);
    EXPECT_EQ(button.glyph().get_width(), 16);
    EXPECT_TRUE(glyphPaintedIn(button, ColorToken::textSecondary));

    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return glyphPaintedIn(button, ColorToken::textPrimary); }));
    EXPECT_FALSE(glyphPaintedIn(button, ColorToken::textSecondary));
    ASSERT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return removed == 1; }));

    button.set_sensitive(false);
    // The pointer is still over the button here, so being disabled has to win over being hovered.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return glyphPaintedIn(button, ColorToken::textSecondary); }));
    // Leaving for the other label and coming back makes the pointer enter the disabled button
    // anew, which must not turn the glyph primary.
    ASSERT_TRUE(pointAtCentre(away));
    ASSERT_TRUE(pointAtCentre(button));
    ASSERT_TRUE(xdotool("click 1"));
    // A click that would count has had time to arrive.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // Stops early if a second removal arrives, otherwise after 300 ms; the check below decides,
    // not this call's result.
    iterateMainLoopUntil([&] { return removed > 1 || std::chrono::steady_clock::now() > settled; });
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(glyphPaintedIn(button, ColorToken::textSecondary)) << "a disabled button stays secondary";
    window.unset_child();
    window.destroy();
    // Both widgets live on the stack, so they are taken out of the column while all three still
    // exist.
    column.remove(away);
    column.remove(button);
}

}  // namespace velmo
