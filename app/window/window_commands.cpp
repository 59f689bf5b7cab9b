#include "app/window/window_commands.hpp"

#include <glibmm/variant.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/gtk/frame_animator.hpp"
#include "ui/commands/sidebar_menu.hpp"

namespace velmo {
namespace {

// A control's steps through the list and its expanding of the pane land at once (the reading
// toolbar's); their keys, which move with animation, reach the table without these actions.
constexpr std::string_view kQuietCommands[] = {"next-thread", "previous-thread", "expand-thread"};

bool actsQuietly(const Command& command) {
    // The sidebar menu's items, which no key reaches, change the sidebar and the list at once too.
    return std::find(std::begin(kQuietCommands), std::end(kQuietCommands), command.id) != std::end(kQuietCommands) ||
           SidebarMenu::itemOfCommand(command.id).has_value();
}

// The texts of a parameter of text: the one text, or each of a tuple's in order.
std::vector<std::string> textsOf(const Glib::VariantBase& parameter) {
    std::vector<std::string> texts;
    GVariant* raw = const_cast<GVariant*>(parameter.gobj());
    if (!raw) return texts;
    if (g_variant_is_of_type(raw, G_VARIANT_TYPE_STRING)) {
        texts.emplace_back(g_variant_get_string(raw, nullptr));
        return texts;
    }
    for (gsize index = 0; g_variant_is_container(raw) && index < g_variant_n_children(raw); ++index) {
        GVariant* child = g_variant_get_child_value(raw, index);
        if (g_variant_is_of_type(child, G_VARIANT_TYPE_STRING)) texts.emplace_back(g_variant_get_string(child, nullptr));
        g_variant_unref(child);
    }
    return texts;
}

// The call an activation asks for: a row command's parameter is its row, -1 for the list's own
// targets (the keys', the bars' and the toolbar's).
CommandCall callOf(const Command& command, const Glib::VariantBase& parameter) {
    if (command.takesText()) return {.id = command.id, .texts = textsOf(parameter)};
    if (!command.takesNumber && !command.takesRow()) return {command.id};
    const int number = Glib::VariantBase::cast_dynamic<Glib::Variant<int>>(parameter).get();
    if (command.takesRow()) return {command.id, 0, number < 0 ? std::nullopt : std::optional<int>(number)};
    return {command.id, number};
}

}  // namespace

WindowCommands::WindowCommands(Command::Lifetime lifetime) {
    for (const Command& command : CommandTable::all()) {
        if (command.lifetime != lifetime) continue;
        const std::string name(command.id);
        auto action = command.takesText() ? Gio::SimpleAction::create(name, Glib::VariantType(std::string(command.textType)))
                      : command.takesNumber || command.takesRow() ? Gio::SimpleAction::create(name, Glib::VARIANT_TYPE_INT32)
                                                                  : Gio::SimpleAction::create(name);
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
        if (entry.command->takesText()) {
            const bool bound = table_ && table_->isBound(id);
            if (entry.action->get_enabled() != bound) entry.action->set_enabled(bound);
            continue;
        }
        const bool enabled = table_ && (table_->isAvailable({id, 0}) ||
                                        (entry.command->takesRow() && table_->isAvailable({id, 0, 0})));
        if (entry.action->get_enabled() != enabled) entry.action->set_enabled(enabled);
    }
}

}  // namespace velmo
