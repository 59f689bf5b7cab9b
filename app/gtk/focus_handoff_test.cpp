#include "app/gtk/focus_handoff.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/gtk/main_loop_fixture.hpp"

namespace velmo {
namespace {

// A focused button leaves the window, its owner lets it go, and a selectable label takes the
// keyboard before the window has moved the focus on: the window's reference was the button's last.
struct RemovedFocus : ::testing::Test {
    GtkStarted gtk;
    Gtk::Window window;
    Gtk::Box box{Gtk::Orientation::VERTICAL};
    std::unique_ptr<Gtk::Button> button = std::make_unique<Gtk::Button>("Remove me");
    Gtk::Label label{"A subject worth selecting"};
    // Set when the button is finalized: a weak reference would be cleared at its disposal already.
    bool finalized = false;

    void SetUp() override {
        keepFocusUntilIdle(window);
        label.set_selectable(true);
        box.append(*button);
        box.append(label);
        window.set_child(box);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return button->get_mapped(); }));
        ASSERT_TRUE(button->grab_focus());
        g_object_set_data_full(G_OBJECT(button->gobj()), "finalized", &finalized,
                               +[](gpointer flag) { *static_cast<bool*>(flag) = true; });
    }

    void removeButtonAndFocusLabel() {
        box.remove(*button);
        button.reset();
        label.grab_focus();
    }
};

TEST_F(RemovedFocus, TheOldFocusOutlivesTheLabelsGrabAndGoesWhenIdle) {
    ToolkitComplaints complaints;
    removeButtonAndFocusLabel();
    EXPECT_EQ(complaints.count(), 0);
    EXPECT_EQ(window.get_focus(), &label);
    EXPECT_FALSE(finalized);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return finalized; }));
}

// The focused item of an open menu goes insensitive: the keyboard goes back into the menu.
TEST(OpenPopoverFocus, AnItemGoingInsensitiveLeavesTheKeyboardInTheOpenMenu) {
    GtkStarted gtk;
    Gtk::Window window;
    Gtk::MenuButton button;
    Gtk::Popover popover;
    Gtk::Box items{Gtk::Orientation::VERTICAL};
    Gtk::Button undo{"Undo"};
    Gtk::Button quit{"Quit"};
    items.append(undo);
    items.append(quit);
    popover.set_child(items);
    button.set_popover(popover);
    window.set_child(button);
    keepFocusInOpenPopovers(window);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return button.get_mapped(); }));
    button.popup();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return undo.get_mapped(); }));
    ASSERT_TRUE(undo.grab_focus());

    undo.set_sensitive(false);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return window.get_focus() != nullptr; }));
    EXPECT_EQ(window.get_focus(), &quit);
    // An open menu holds the pointer: the tests after this one must get it back.
    button.popdown();
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !quit.get_mapped(); }));
}

}  // namespace
}  // namespace velmo
