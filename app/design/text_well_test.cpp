#include "app/design/text_well.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include "app/design/render_node_fixture.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

bool drawsRing(Gtk::Widget& widget) {
    GskRenderNode* node = widgetRenderNode(widget);
    const bool found = hasBorderOfColor(node, *tokenColor(ColorToken::accent).gobj());
    if (node != nullptr) gsk_render_node_unref(node);
    return found;
}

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
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && well.get_width() > 0; }));
    ASSERT_TRUE(focusForKeys(window));
    ASSERT_TRUE(other.grab_focus());
    EXPECT_FALSE(well.isFocused());
    EXPECT_FALSE(drawsRing(well));

    ASSERT_TRUE(clickCentre(field));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return well.isFocused(); }));
    window.set_focus_visible(false);  // a click: the window shows no keyboard focus
    EXPECT_TRUE(drawsRing(well));

    column.remove(well);
    well.setChild(nullptr);
    window.unset_child();
    window.destroy();
}

}  // namespace
}  // namespace velmo
