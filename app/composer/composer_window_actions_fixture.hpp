#pragma once
#include <giomm/simpleactiongroup.h>
#include <gtkmm/widget.h>

#include <memory>

#include "app/window/window_commands.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/composer_keys.hpp"

namespace velmo {

// The window's actions of the command table over a composer, as the application window holds
// them: an inbox's table with the composer's commands bound, whose actions `widget` finds as
// `win.<id>`. The composer's buttons name those actions, so without them a press does nothing.
struct ComposerWindowActions {
    ComposerWindowActions(Gtk::Widget& widget, const std::shared_ptr<ComposerModel>& composer,
                          const asio::any_io_executor& main)
        : inbox(scriptedInboxModel(main)), bound(ComposerKeys::bindCommands(*inbox, composer)) {
        commands.follow(&inbox->commands);
        auto group = Gio::SimpleActionGroup::create();
        for (const auto& action : commands.windowActions()) group->add_action(action);
        widget.insert_action_group("win", group);
    }

    std::shared_ptr<InboxModel> inbox;
    Subscription bound;
    WindowCommands commands;
};

}  // namespace velmo
