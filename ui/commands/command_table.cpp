#include "ui/commands/command_table.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "ui/commands/inbox_command.hpp"
#include "ui/commands/shortcuts.hpp"

namespace velmo {
namespace {

using A = ShortcutAction::Case;
using Scope = Command::Scope;

// Ids are toolkit action names (letters, digits, '-'). The place keys keep the names their
// actions had before the table, as the window's menus and checks know them.
const std::vector<Command> kCommands = {
    {"next-thread", Scope::window, A::nextThread},
    {"previous-thread", Scope::window, A::previousThread},
    {"open-thread", Scope::window, A::openThread},
    {"close-thread", Scope::window, A::closeThread},
    {"expand-thread", Scope::window, A::expandThread},
    {"show-stack", Scope::window, A::showStack, true},
    {"show-space", Scope::window, A::showSpace, true},
    {"choose-account", Scope::window, A::chooseAccount},
    {"previous-account", Scope::window, A::previousAccount},
    {"next-account", Scope::window, A::nextAccount},
    {"quick-switch-account", Scope::window, A::quickSwitchAccount, true},
    {"archive", Scope::window, A::archive},
    {"trash", Scope::window, A::trash},
    {"snooze", Scope::window, A::snooze},
    {"add-to-space", Scope::window, A::addToSpace},
    {"toggle-read", Scope::window, A::toggleRead},
    {"reply", Scope::window, A::reply},
    {"reply-all", Scope::window, A::replyAll},
    {"forward", Scope::window, A::forward},
    {"add-todo", Scope::window, A::addTodo},
    {"toggle-todo-done", Scope::window, A::toggleTodoDone},
    {"todo-when", Scope::window, A::todoWhen},
    {"show-today", Scope::window, A::showToday},
    {"add-todo-step", Scope::window, A::addTodoStep},
    {"move-todo-step", Scope::window, A::moveTodoStep, true},
    {"new-mail", Scope::window, A::newMail},
    {"send", Scope::window, A::send},
    {"send-later", Scope::window, A::sendLater},
    {"remind-me", Scope::window, A::remindMe},
    {"rewrite", Scope::window, A::rewrite},
    {"dictate", Scope::window, A::dictate},
    {"search", Scope::window, A::search},
    {"search-provider", Scope::window, A::searchProvider},
    {"command-palette", Scope::window, A::commandPalette},
    {"undo", Scope::window, A::undo},
    {"redo", Scope::window, A::redo},
    {"toggle-sidebar", Scope::window, A::toggleSidebar},
    {"settings", Scope::application, A::settings},
    // The list's own keys, which the shortcut table lists no line for.
    {"extend-selection", Scope::window, std::nullopt, true},
    {"fold-section", Scope::window},
    {"unfold-section", Scope::window},
    // The thread list menu's own commands, which no key reaches: each acts on the menu's row.
    {"copy-login-code", Scope::window},
    {"send-again", Scope::window},
    {"unsubscribe", Scope::window},
    {"copy-sender-address", Scope::window},
    {"copy-subject", Scope::window},
    // The palette's families that no key reaches: a list section folded or unfolded by its index,
    // a settings section opened by its index, and the list's filters.
    {"toggle-fold", Scope::window, std::nullopt, true},
    {"settings-section", Scope::application, std::nullopt, true},
    {"filter-unread", Scope::window},
    {"filter-attachment", Scope::window},
    {"filter-from", Scope::window},
    {"filter-needs-reply", Scope::window},
    {"clear-filters", Scope::window},
    // The sidebar menu's items other than "Open", which no key reaches: each takes the menu's
    // target as it writes it (SidebarMenu::encoded).
    {.id = "new-space", .textType = "s"},
    {.id = "new-space-from-my-team", .textType = "s"},
    {.id = "new-space-from-vips", .textType = "s"},
    {.id = "new-space-from-tools", .textType = "s"},
    {.id = "show-all-mail", .textType = "s"},
    {.id = "rename-space", .textType = "s"},
    {.id = "change-space-icon", .textType = "s"},
    {.id = "edit-space-rules", .textType = "s"},
    {.id = "mark-all-read", .textType = "s"},
    {.id = "move-space-up", .textType = "s"},
    {.id = "move-space-down", .textType = "s"},
    {.id = "remove-space", .textType = "s"},
    // A desktop notification's click (its id) and its buttons (its id and the button's action).
    // The notification daemon and GNotification send these names and types back, so they stay
    // as the notifications name them.
    {.id = "notification-open", .scope = Scope::application, .textType = "s", .lifetime = Command::Lifetime::application},
    {.id = "notification-action", .scope = Scope::application, .textType = "(ss)",
     .lifetime = Command::Lifetime::application},
};

// The commands a context menu names for its row: the thread list's opening, replies, triage and
// its own commands.
constexpr std::string_view kRowCommands[] = {"open-thread", "reply", "reply-all", "forward", "archive", "trash",
                                             "snooze", "add-to-space", "toggle-read", "copy-login-code",
                                             "send-again", "unsubscribe", "copy-sender-address", "copy-subject"};

const Command& commandOf(A action) {
    return *std::find_if(kCommands.begin(), kCommands.end(),
                         [action](const Command& command) { return command.shortcut == action; });
}

// The action of the shortcut table that a call stands for; none for the list's own keys.
std::optional<ShortcutAction> shortcutOf(const Command& command, int number) {
    if (!command.shortcut) return std::nullopt;
    switch (*command.shortcut) {
        case A::showStack: return ShortcutAction::showStack(static_cast<StackKind>(number));
        case A::showSpace: return ShortcutAction::showSpace(number);
        case A::quickSwitchAccount: return ShortcutAction::quickSwitchAccount(number != 0);
        case A::moveTodoStep: return ShortcutAction::moveTodoStep(number != 0);
        default: break;
    }
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            if (binding.action.which() == *command.shortcut) return binding.action;
        }
    }
    return std::nullopt;
}

// Ctrl with a letter or digit, and F9: keys no text field types. Ctrl with Return, Tab or Z
// are the composer's, the quick switch's and a field's own undo, so those stay routed.
bool runsBeforeTheFocus(const KeyStroke& stroke) {
    if (stroke.key == InboxKey::special(InboxKey::Special::f9)) return true;
    const auto* character = std::get_if<std::string>(&stroke.key.value);
    return stroke.command && character && *character != "z";
}

// An id the table lacks, or one of another kind, is a command no key, button or menu could reach
// that way: a slip in the code.
template <typename Fits>
const Command& commandOfKind(std::string_view id, Fits fits, std::string_view kind) {
    const Command* command = CommandTable::find(id);
    if (!command || !fits(*command)) throw std::invalid_argument("no " + std::string(kind) + " " + std::string(id));
    return *command;
}

}  // namespace

std::string Command::actionName() const {
    return std::string(scope == Scope::application ? "app." : "win.") + std::string(id);
}

bool Command::takesRow() const {
    return std::find(std::begin(kRowCommands), std::end(kRowCommands), id) != std::end(kRowCommands);
}

CommandCall CommandCall::of(const ShortcutAction& action) {
    const Command& command = commandOf(action.which());
    if (const auto stack = action.stack()) return {command.id, static_cast<int>(*stack)};
    if (const auto number = action.spaceNumber()) return {command.id, *number};
    if (const auto forward = action.switchesForward()) return {command.id, *forward ? 1 : 0};
    if (const auto up = action.movesUp()) return {command.id, *up ? 1 : 0};
    return {command.id};
}

CommandCall CommandCall::of(const InboxCommand& command) {
    using Case = InboxCommand::Case;
    switch (command.which()) {
        case Case::showStack: return of(ShortcutAction::showStack(*command.stack()));
        case Case::extendSelection: return {"extend-selection", command.extendsForward().value_or(true) ? 1 : 0};
        case Case::selectNext: return of(ShortcutAction::nextThread);
        case Case::selectPrevious: return of(ShortcutAction::previousThread);
        case Case::open: return of(ShortcutAction::openThread);
        case Case::close: return of(ShortcutAction::closeThread);
        case Case::toggleExpandedReading: return of(ShortcutAction::expandThread);
        case Case::collapse: return {"fold-section"};
        case Case::expand: return {"unfold-section"};
        case Case::chooseAccount: return of(ShortcutAction::chooseAccount);
        case Case::previousAccount: return of(ShortcutAction::previousAccount);
        case Case::nextAccount: return of(ShortcutAction::nextAccount);
        case Case::archive: return of(ShortcutAction::archive);
        case Case::trash: return of(ShortcutAction::trash);
        case Case::snooze: return of(ShortcutAction::snooze);
        case Case::addToSpace: return of(ShortcutAction::addToSpace);
        case Case::toggleRead: return of(ShortcutAction::toggleRead);
    }
    return {};
}

const std::vector<Command>& CommandTable::all() { return kCommands; }

const Command* CommandTable::find(std::string_view id) {
    const auto found =
        std::find_if(kCommands.begin(), kCommands.end(), [id](const Command& command) { return command.id == id; });
    return found == kCommands.end() ? nullptr : &*found;
}

std::vector<KeyStroke> CommandTable::keys(const CommandCall& call) {
    const Command* command = find(call.id);
    const auto action = command ? shortcutOf(*command, call.number) : std::nullopt;
    std::vector<KeyStroke> strokes;
    if (!action) return strokes;
    for (const auto& shortcut : Shortcuts::all()) {
        for (const auto& binding : shortcut.bindings) {
            if (binding.action == *action) strokes.push_back(binding.stroke);
        }
    }
    return strokes;
}

std::vector<std::string> CommandTable::accelerators(const CommandCall& call) {
    std::vector<std::string> named;
    for (const auto& stroke : keys(call)) {
        if (runsBeforeTheFocus(stroke)) named.push_back(stroke.accelerator());
    }
    return named;
}

std::optional<CommandCall> CommandTable::chord(const KeyStroke& stroke) {
    if (!runsBeforeTheFocus(stroke)) return std::nullopt;
    const auto action = Shortcuts::action(stroke);
    if (!action) return std::nullopt;
    return CommandCall::of(*action);
}

std::optional<int> CommandTable::actionParameter(const CommandCall& call) {
    const Command* command = find(call.id);
    if (!command) return std::nullopt;
    if (command->takesNumber) return call.number;
    if (command->takesRow()) return call.row.value_or(-1);
    return std::nullopt;
}

std::string CommandTable::detailedActionName(const CommandCall& call) {
    const Command* command = find(call.id);
    if (!command) return {};
    std::string name = command->actionName();
    if (const auto parameter = actionParameter(call)) name += "(" + std::to_string(*parameter) + ")";
    return name;
}

void CommandTable::bind(std::string_view id, Performer performer) {
    const Command& command = commandOfKind(id, [](const Command& each) { return !each.takesText(); }, "command");
    performers_.insert_or_assign(command.id, std::move(performer));
}

void CommandTable::bindText(std::string_view id, TextPerformer performer) {
    const Command& command = commandOfKind(id, [](const Command& each) { return each.takesText(); }, "command of text");
    textPerformers_.insert_or_assign(command.id, std::move(performer));
    availabilityMayHaveChanged();
}

void CommandTable::unbind(std::string_view id) {
    performers_.erase(id);
    if (textPerformers_.erase(id) > 0) availabilityMayHaveChanged();
}

bool CommandTable::isBound(std::string_view id) const {
    return performers_.contains(id) || textPerformers_.contains(id);
}

void CommandTable::bindRow(std::string_view id, RowPerformer performer) {
    const Command& command = commandOfKind(id, [](const Command& each) { return each.takesRow(); }, "row command");
    rowPerformers_.insert_or_assign(command.id, std::move(performer));
    availabilityMayHaveChanged();
}

void CommandTable::unbindRow(std::string_view id) {
    if (rowPerformers_.erase(id) > 0) availabilityMayHaveChanged();
}

std::optional<CommandTable::Performer> CommandTable::performer(std::string_view id) const {
    const auto found = performers_.find(id);
    if (found == performers_.end()) return std::nullopt;
    return found->second;
}

bool CommandTable::isAvailable(const CommandCall& call) const {
    if (call.row) return rowPerformers_.contains(call.id);
    if (const auto text = textPerformers_.find(call.id); text != textPerformers_.end()) {
        return text->second.isAvailable && text->second.isAvailable(call.texts);
    }
    const auto found = performers_.find(call.id);
    return found != performers_.end() && found->second.isAvailable && found->second.isAvailable(call.number);
}

bool CommandTable::perform(const CommandCall& call) {
    if (!isAvailable(call)) return false;
    if (call.row) {
        const auto performer = rowPerformers_.at(call.id);
        if (performer) performer(*call.row);
        return true;
    }
    // Copied: a command may bind again (a window that sets itself up anew) while it runs.
    if (const auto text = textPerformers_.find(call.id); text != textPerformers_.end()) {
        const auto performer = text->second;
        if (performer.perform) performer.perform(call.texts);
        return true;
    }
    const auto performer = performers_.at(call.id);
    if (performer.perform) performer.perform(call.number);
    return true;
}

}  // namespace velmo
