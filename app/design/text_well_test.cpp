/*
 * Puts a button and a text well in a real window, moves focus from one to the other, and checks
 * the drawn ring at both points. The button takes focus first so that the ring's absence is tested
 * before the click.
 */
#include "app/design/text_well.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include "app/design/render_node_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {


TEST(TextWell, ShowsItsRingWheneverItsFieldHasFocusByClickToo) {
    initGtkForTests();
    Gtk::Window window;
    Gtk::Box column(Gtk::Orientation::VERTICAL);
    Gtk::Button other("Other");
    Gtk::Entry field;
    TextWell well(field, 6);
    column.append(other);
    column.append(well);
    window.set_child(column);
    ASSERT_TRUE(presentForInput(window, well));
    ASSERT_TRUE(other.grab_focus());
    EXPECT_FALSE(well.isFocused());
    EXPECT_FALSE(drawsFocusRing(well));

    ASSERT_TRUE(clickCentre(field));
    // Focus is awaited through the main loop, since a click is handled as events are dispatched.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return well.isFocused(); }));
    window.set_focus_visible(false);  // a click: the window shows no keyboard focus
    EXPECT_TRUE(drawsFocusRing(well));

    // The widgets live on the stack, so they are taken out of their parents before their
    // destructors run.
    column.remove(well);
    well.setChild(nullptr);
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
