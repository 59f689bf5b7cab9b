/*
 * Drives the undo and redo menu items through real window actions, from an empty undo manager to a
 * finished redo. Registrations go straight to the manager, while undo and redo run by action name,
 * so each step checks the path from menu action through the command table and back to the labels.
 */
#include "app/window/undo_menu_item.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/window/window_commands.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/keyboard_monitor.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

// The items over the command table's undo and redo, as the window binds them: the keyboard
// monitor's commands over the window's undo manager.
TEST(UndoMenuItem, NamesTheNewestUndoAndRedoWhileThereAreAnyAndRunsThemOnce) {
    GtkStarted started;
    ManualMainExecutor main;
    const auto inbox = scriptedInboxModel(main.executor());
    UndoManager manager;
    KeyboardMonitor monitor;
    monitor.model = inbox;
    monitor.undoManager = &manager;
    const Subscription bound = monitor.bindCommands();
    WindowCommands commands;
    commands.follow(&inbox->commands);
    Gtk::ApplicationWindow window;
    for (const auto& action : commands.windowActions()) window.add_action(action);
    auto section = Gio::Menu::create();
    UndoMenuItem item(section, manager, commands.action("undo"), commands.action("redo"));
    EXPECT_EQ(item.label(), "Undo");
    EXPECT_FALSE(item.isEnabled());

    int undone = 0;
    // The item is not touched here: its subscription to the manager has to bring the new title.
    manager.replaceActions(&undone, [&undone] { ++undone; }, "Archive");
    EXPECT_EQ(item.label(), "Undo Archive");
    EXPECT_TRUE(item.isEnabled());
    ASSERT_EQ(section->get_n_items(), 2);
    const Glib::VariantBase label =
        section->get_item_attribute(0, Gio::MenuModel::Attribute::LABEL, Glib::VariantType("s"));
    EXPECT_EQ(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get(), "Undo Archive");

    // This undo registers nothing while it runs, so no redo follows and both titles fall back to
    // their bare words.
    window.activate_action("win.undo");
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.label(), "Undo");
    EXPECT_FALSE(item.isRedoEnabled());
    EXPECT_EQ(item.redoLabel(), "Redo");

    // An undo that registers its reversal offers it as the redo, named as it was.
    int redone = 0;
    // The inner registration happens while the undo runs, which makes it a redo; the name set
    // beside it becomes the redo's title.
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
    // The redo registers nothing in turn, so running it once uses it up.
    window.activate_action("win.redo");
    EXPECT_EQ(redone, 1);
    EXPECT_FALSE(item.isRedoEnabled());
    for (const auto& action : commands.windowActions()) window.remove_action(action->get_name());
    window.destroy();
    // Letting go of the table ends the subscription and turns the actions off while the inbox
    // still exists; the executor is then drained.
    commands.follow(nullptr);
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
