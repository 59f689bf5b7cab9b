#pragma once
#include <gtkmm/widget.h>

#include <memory>

#include "app/window/window_actions_fixture.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/window/composer_keys.hpp"

namespace velmo {

// The window's actions over a composer, as the application window holds them: an inbox's command
// table with the composer's commands bound, whose actions `widget` finds.
struct ComposerWindowActions {
    ComposerWindowActions(Gtk::Widget& widget, const std::shared_ptr<ComposerModel>& composer,
                          const asio::any_io_executor& main)
        : inbox(scriptedInboxModel(main)), bound(ComposerKeys::bindCommands(*inbox, composer)), actions(widget, inbox->commands) {}

    std::shared_ptr<InboxModel> inbox;
    Subscription bound;
    WindowActionsFixture actions;
};

}  // namespace velmo
