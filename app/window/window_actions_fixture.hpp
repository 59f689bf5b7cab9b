#pragma once
#include <giomm/simpleactiongroup.h>
#include <gtkmm/widget.h>

#include "app/window/window_commands.hpp"

namespace velmo {

// The command table's actions as the application window and the application hold them, found
// from `widget` as `win.<id>` and `app.<id>`, following `table`. Buttons that name a command's
// action do nothing without them.
struct WindowActionsFixture {
    WindowActionsFixture(Gtk::Widget& widget, CommandTable& table) {
        commands.follow(&table);
        auto window = Gio::SimpleActionGroup::create();
        for (const auto& action : commands.windowActions()) window->add_action(action);
        auto application = Gio::SimpleActionGroup::create();
        for (const auto& action : commands.applicationActions()) application->add_action(action);
        widget.insert_action_group("win", window);
        widget.insert_action_group("app", application);
    }

    WindowCommands commands;
};

}  // namespace velmo
