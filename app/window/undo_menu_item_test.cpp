#include "app/window/undo_menu_item.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

TEST(UndoMenuItem, NamesTheNewestUndoAndRedoWhileThereAreAnyAndRunsThemOnce) {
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
    ASSERT_EQ(section->get_n_items(), 2);
    const Glib::VariantBase label =
        section->get_item_attribute(0, Gio::MenuModel::Attribute::LABEL, Glib::VariantType("s"));
    EXPECT_EQ(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get(), "Undo Archive");

    window.activate_action("win.undo");
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.label(), "Undo");
    EXPECT_FALSE(item.isRedoEnabled());
    EXPECT_EQ(item.redoLabel(), "Redo");

    // An undo that registers its reversal offers it as the redo, named as it was.
    int redone = 0;
    manager.registerUndo(&undone, [&] {
        ++undone;
        manager.registerUndo(&undone, [&redone] { ++redone; });
        manager.setActionName("New Space");
    });
    manager.setActionName("New Space");
    window.activate_action("win.undo");
    EXPECT_EQ(item.redoLabel(), "Redo New Space");
    EXPECT_TRUE(item.isRedoEnabled());
    const Glib::VariantBase redoLabel =
        section->get_item_attribute(1, Gio::MenuModel::Attribute::LABEL, Glib::VariantType("s"));
    EXPECT_EQ(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(redoLabel).get(), "Redo New Space");
    window.activate_action("win.redo");
    EXPECT_EQ(redone, 1);
    EXPECT_FALSE(item.isRedoEnabled());
    window.destroy();
}

}  // namespace
}  // namespace velmo
