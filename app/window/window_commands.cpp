#include "app/window/window_commands.hpp"

#include <glibmm/variant.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/gtk/frame_animator.hpp"

namespace velmo {
namespace {

// A control's steps through the list and its expanding of the pane land at once (the reading
// toolbar's); their keys, which move with animation, reach the table without these actions.
constexpr std::string_view kQuietCommands[] = {"next-thread", "previous-thread", "expand-thread"};

bool actsQuietly(const Command& command) {
    return std::find(std::begin(kQuietCommands), std::end(kQuietCommands), command.id) != std::end(kQuietCommands);
}

// The call an activation asks for: a row command's parameter is its row, -1 for the list's own
// targets (the keys', the bars' and the toolbar's).
CommandCall callOf(const Command& command, const Glib::VariantBase& parameter) {
    if (!command.takesNumber && !command.takesRow()) return {command.id};
    const int number = Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get();
    if (command.takesRow()) return {command.id, 0, number < 0 ? std::nullopt : std::optional<int>(number)};
    return {command.id, number};
}

}  // namespace

WindowCommands::WindowCommands() {
    for (const Command& command : CommandTable::all()) {
        auto action = command.takesNumber || command.takesRow()
                          ? Gio::SimpleAction::create(std::string(command.id), Glib::VARIANT_TYPE_INT32)
                          : Gio::SimpleAction::create(std::string(command.id));
        action->set_enabled(false);
        auto activated = action->signal_activate().connect(
            [this, &command](const Glib::VariantBase& parameter) { run(command, callOf(command, parameter)); });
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

bool WindowCommands::activate(const CommandCall& call) {
    const Command* command = CommandTable::find(call.id);
    return command && run(*command, call);
}

bool WindowCommands::run(const Command& command, const CommandCall& call) {
    if (!table_) return false;
    if (!actsQuietly(command)) return table_->perform(call);
    bool ran = false;
    withoutAnimation([&] { ran = table_->perform(call); });
    return ran;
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
        // A command whose availability does not hang on its number is enabled by its first; a row
        // command also while a menu can run it on its row.
        const auto id = entry.command->id;
        const bool enabled = table_ && (table_->isAvailable({id, 0}) ||
                                        (entry.command->takesRow() && table_->isAvailable({id, 0, 0})));
        if (entry.action->get_enabled() != enabled) entry.action->set_enabled(enabled);
    }
}

}  // namespace velmo
