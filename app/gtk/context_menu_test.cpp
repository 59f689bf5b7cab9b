#include "app/gtk/context_menu.hpp"

#include <gtest/gtest.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/window.h>

#include <string>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"

namespace velmo {
namespace {

// A text field first in the window and, after it, a row inside a host that cannot take the
// keyboard, with the row's menu hanging from the host: the toolkit's own place for the keyboard
// after the menu is the field, as in the to-do list beside the pane's title.
struct ContextMenuFocus : ::testing::Test {
    GtkStarted gtk;
    Gtk::Window window;
    Gtk::Box content{Gtk::Orientation::VERTICAL};
    Gtk::Entry field;
    Gtk::Box host;
    Gtk::Button row{"Row"};
    Gtk::PopoverMenu menu;
    Glib::RefPtr<Gio::SimpleActionGroup> actions = Gio::SimpleActionGroup::create();

    void SetUp() override {
        actions->add_action("mark", [] {});
        actions->add_action("rename", [this] { field.grab_focus(); });
        auto model = Gio::Menu::create();
        model->append("Mark", "test.mark");
        model->append("Rename", "test.rename");
        menu.set_menu_model(model);
        host.insert_action_group("test", actions);
        host.append(row);
        content.append(field);
        content.append(host);
        menu.set_parent(host);
        keepFocusAcrossMenu(menu, [this](GtkWidget* held) { return focusMenuOpener(GTK_WIDGET(row.gobj()), held); });
        openContextMenuOnKeys(row, [this] {
            popUpContextMenu(menu);
            return true;
        });
        window.set_child(content);
        window.set_default_size(300, 200);
        ASSERT_TRUE(presentForInput(window, row));
        ASSERT_TRUE(row.grab_focus());
    }
    void TearDown() override {
        menu.unparent();
        window.destroy();
    }
    [[nodiscard]] GtkWidget* focus() { return gtk_root_get_focus(GTK_ROOT(window.gobj())); }
    // Where the keyboard rests once the menu has gone and the toolkit has drawn what follows.
    [[nodiscard]] GtkWidget* settledFocus() {
        (void)iterateMainLoopUntil([&] {
            return !menu.get_visible() && focus() != nullptr && !gtk_widget_is_ancestor(focus(), GTK_WIDGET(menu.gobj()));
        });
        (void)waitForPaintedFrames(GTK_WIDGET(window.gobj()), 2);
        return focus();
    }
};

TEST_F(ContextMenuFocus, ClosingGivesTheKeyboardBackToTheRowUnlessTheChosenItemTookIt) {
    struct Case {
        const char* keys;  // typed in the open menu
        bool toField;
    };
    const Case cases[] = {
        {"Escape", false},
        {"Return", false},      // Mark, which focuses nothing
        {"Down Return", true},  // Rename, which focuses the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(row.grab_focus());
        ASSERT_TRUE(xdotool("key shift+F10"));
        ASSERT_TRUE(iterateMainLoopUntil([&] {
            return menu.get_visible() && focus() != nullptr && gtk_widget_is_ancestor(focus(), GTK_WIDGET(menu.gobj()));
        }));
        ASSERT_TRUE(xdotool(std::string("key ") + c.keys));
        GtkWidget* settled = settledFocus();
        if (c.toField) {
            EXPECT_TRUE(settled != nullptr && gtk_widget_is_ancestor(settled, GTK_WIDGET(field.gobj())));
        } else {
            EXPECT_EQ(settled, GTK_WIDGET(row.gobj()));
        }
    }
}

}  // namespace
}  // namespace velmo
