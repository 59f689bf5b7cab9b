#include "app/window/undo_menu_item.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

TEST(UndoMenuItem, NamesTheNewestActionWhileThereIsOneAndRunsItOnce) {
    GtkStarted started;
    Gtk::ApplicationWindow window;
    auto section = Gio::Menu::create();
    UndoManager manager;
    UndoMenuItem item(window, section, manager);
    EXPECT_EQ(item.label(), "Undo");
    EXPECT_FALSE(item.isEnabled());

    int undone = 0;
    manager.replaceActions(&undone, [&undone] { ++undone; }, "Archive");
    EXPECT_EQ(item.label(), "Undo Archive");
    EXPECT_TRUE(item.isEnabled());
    ASSERT_EQ(section->get_n_items(), 1);
    const Glib::VariantBase label =
        section->get_item_attribute(0, Gio::MenuModel::Attribute::LABEL, Glib::VariantType("s"));
    EXPECT_EQ(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get(), "Undo Archive");

    window.activate_action("win.undo");
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.label(), "Undo");
    window.destroy();
}

}  // namespace
}  // namespace velmo
