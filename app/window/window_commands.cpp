#include "app/window/window_commands.hpp"

#include <glibmm/variant.h>
#include <gtkmm/application.h>

#include <string>
#include <vector>

namespace velmo {

WindowCommands::WindowCommands() {
    for (const Command& command : CommandTable::all()) {
        auto action = command.takesNumber ? Gio::SimpleAction::create(std::string(command.id), Glib::VARIANT_TYPE_INT32)
                                          : Gio::SimpleAction::create(std::string(command.id));
        action->set_enabled(false);
        auto activated = action->signal_activate().connect([this, &command](const Glib::VariantBase& parameter) {
            if (!table_) return;
            const int number =
                command.takesNumber ? Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get() : 0;
            table_->perform({command.id, number});
        });
        (command.scope == Command::Scope::application ? applicationActions_ : windowActions_).push_back(action);
        entries_.push_back({&command, std::move(action), std::move(activated)});
    }
}

WindowCommands::~WindowCommands() {
    // The window or the application holding an action may outlive this.
    followed_ = Subscription();
    for (auto& entry : entries_) {
        entry.activated.disconnect();
        entry.action->set_enabled(false);
    }
}

void WindowCommands::addAccelerators(Gtk::Application& application) {
    for (const auto& [name, accelerators] : CommandTable::acceleratorsByAction()) {
        application.set_accels_for_action(name, std::vector<Glib::ustring>(accelerators.begin(), accelerators.end()));
    }
}

void WindowCommands::follow(CommandTable* table) {
    followed_ = Subscription();
    table_ = table;
    if (table_) followed_ = table_->onAvailabilityChanged([this] { refresh(); });
    refresh();
}

Glib::RefPtr<Gio::SimpleAction> WindowCommands::action(std::string_view id) const {
    for (const auto& entry : entries_) {
        if (entry.command->id == id) return entry.action;
    }
    return {};
}

void WindowCommands::refresh() {
    for (auto& entry : entries_) {
        // A command whose availability does not hang on its number is enabled by its first.
        const bool enabled = table_ && table_->isAvailable({entry.command->id, 0});
        if (entry.action->get_enabled() != enabled) entry.action->set_enabled(enabled);
    }
}

}  // namespace velmo
