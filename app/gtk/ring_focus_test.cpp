#include "app/gtk/ring_focus.hpp"

#include <gdkmm/display.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include "app/design/render_node_fixture.hpp"
#include "app/design/token_style_sheet.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// Whether the scroller draws a ring round its own edge: a border as large as the scroller (a
// control's ring inside it is far smaller, and a plain scroller draws no frame).
bool ringsItsEdge(Gtk::Widget& scroller) {
    GskRenderNode* node = widgetRenderNode(scroller);
    bool found = false;
    for (GskRenderNode* border : renderNodes(node, GSK_BORDER_NODE)) {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(border, &bounds);
        found = found || (bounds.size.width >= static_cast<float>(scroller.get_width()) - 8 &&
                          bounds.size.height >= static_cast<float>(scroller.get_height()) - 8);
    }
    if (node != nullptr) gsk_render_node_unref(node);
    return found;
}

class RingScrollStopTest : public testing::Test {
protected:
    void SetUp() override {
        TokenStyleSheet::install(Gdk::Display::get_default());
        controls.append(first);
        controls.append(second);
        withControls.set_child(controls);
        textOnly.set_child(text);
        for (Gtk::ScrolledWindow* scroller : {&withControls, &textOnly}) {
            scroller->set_size_request(240, 120);
            ringScrollStop(*scroller);
            column.append(*scroller);
        }
        window.set_child(column);
        ASSERT_TRUE(presentForInput(window, textOnly));
    }

    void TearDown() override { window.destroy(); }

    GtkStarted started;
    Gtk::Window window;
    Gtk::Box column{Gtk::Orientation::VERTICAL, 12};
    Gtk::ScrolledWindow withControls;
    Gtk::Box controls{Gtk::Orientation::VERTICAL};
    Gtk::Button first{"First"};
    Gtk::Button second{"Second"};
    Gtk::ScrolledWindow textOnly;
    Gtk::Label text{"Only text here"};
};

// GTK marks every widget round the focused one as showing keyboard focus, so a ring keyed to that
// alone drew round a whole pane as well as round the control inside it.
TEST_F(RingScrollStopTest, RingsOnlyWhileItIsTheStopItselfNotWhileAControlInsideHoldsTheKeyboard) {
    ASSERT_TRUE(first.grab_focus());
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return second.has_focus() && window.get_focus_visible(); }));
    EXPECT_FALSE(ringsItsEdge(withControls)) << "the pane rings round the control that holds the keyboard";

    // From the last control, Tab goes on to the scroller of text only, a stop of its own.
    ASSERT_TRUE(xdotool("key Tab"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return textOnly.has_focus() && window.get_focus_visible(); }));
    EXPECT_TRUE(ringsItsEdge(textOnly));
    EXPECT_FALSE(ringsItsEdge(withControls));
}

}  // namespace
}  // namespace velmo
