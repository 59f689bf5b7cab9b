// The inbox's palette commands that move the user: the sidebar places, the list destinations, the
// list's own moves and the accounts, and how the inbox's command families are joined.
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/detail/palette_key.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// Takes the family by value so a temporary from a family method is moved in, and the move
// iterators then move each command's strings and closure instead of copying them. An empty family
// adds nothing, so the family methods can return {} freely.
void appendCommands(std::vector<PaletteCommand>& commands, std::vector<PaletteCommand> family) {
    commands.insert(commands.end(), std::make_move_iterator(family.begin()), std::make_move_iterator(family.end()));
}

// Ctrl with the digit, as the shortcut table writes the place keys.
std::string placeKey(int digit) { return KeyStroke{InboxKey::character(std::to_string(digit)), true, false}.hint(); }

// The account hints are kept together so that accountKeys() can hold them in one static and hand
// out a reference.
struct AccountKeys {
    std::string choose;
    std::string next;
    std::string previous;
};

// Looked up once: the shortcut table never changes while the process runs.
const AccountKeys& accountKeys() {
    // A function-local static is built on the first call and lives until the process ends, so the
    // returned reference stays valid for any caller.
    static const AccountKeys keys{detail::paletteKey(ShortcutAction::chooseAccount, "G"),
                                  detail::paletteKey(ShortcutAction::nextAccount, "."),
                                  detail::paletteKey(ShortcutAction::previousAccount, ",")};
    return keys;
}

}  // namespace

// Built afresh from the current state at each call. The values are positional and must stay in the
// order CommandContext expects: place, destination, the selected row's thread, the open thread.
CommandContext InboxModel::commandContext() const {
    return {currentPlace(), query->destination, selectedRowThread(), openThread.get()};
}

// Each family method reads the model as it is now, so the list, its isCurrent marks and its titles
// are a snapshot; call again after the state changes. The order of the appends is the order of the
// result.
std::vector<PaletteCommand> InboxModel::paletteCommands() {
    // The families in their order: places, the thread's own, go-to, the list, accounts, search,
    // then filters, folds, space icons, marking all read, the spaces' order and their editing.
    std::vector<PaletteCommand> commands;
    appendCommands(commands, placeCommands());
    appendCommands(commands, threadCommands());
    appendCommands(commands, goToCommands());
    appendCommands(commands, listCommands());
    appendCommands(commands, accountCommands());
    appendCommands(commands, searchPaletteCommands());
    appendCommands(commands, filterCommands());
    appendCommands(commands, foldCommands());
    appendCommands(commands, spaceIconCommands());
    appendCommands(commands, markAllReadCommands());
    appendCommands(commands, spaceOrderCommands());
    appendCommands(commands, spaceEditingCommands());
    return commands;
}

// Offers All, then each space, then the accounts when there are at least two. All and the spaces
// run through the command table, while account entries call showPlace directly.
std::vector<PaletteCommand> InboxModel::placeCommands() {
    const auto& spaces = sidebar->spaces;
    const auto& accounts = sidebar->accounts;
    // With no spaces and at most one account, All would be the only entry, so nothing is offered.
    // One space is enough to go on, and so are two accounts without spaces.
    if (spaces.empty() && accounts.size() <= 1) return {};
    // Needs a model already owned by a shared_ptr. The account closures below copy this strong
    // reference, so the model lives as long as such a command does.
    const auto self = shared_from_this();
    const Place current = currentPlace();
    // The place is moved into the closure, which only reads it, so a command can be run more than
    // once.
    const auto show = [self](Place place) { return [self, place = std::move(place)] { self->showPlace(place); }; };

    std::vector<PaletteCommand> commands;
    // One slot for All plus one for each space and account; with a single account one slot stays
    // unused, since that account gets no entry.
    commands.reserve(1 + spaces.size() + accounts.size());
    // All and the spaces are the place keys' command, numbered as those keys count them.
    commands.push_back(runningThroughTable({.id = "place.all",
                                            .title = "All",
                                            .keywords = {"Everything", "Spaces", "Accounts", "Show", "Clear account", "Mail"},
                                            .key = placeKey(0),
                                            .group = PaletteGroup::spaces,
                                            .place = Place::all(),
                                            .isCurrent = current == Place::all()},
                                           CommandCall::of(ShortcutAction::showSpace(0))));
    for (std::size_t index = 0; index < spaces.size(); ++index) {
        const SpaceSummary& space = spaces[index];
        Place place = Place::space(space.id);
        // Compared before the initializer below moves place away. Inside it, .place comes before
        // .isCurrent, so a comparison there would read a moved-from place.
        const bool isCurrent = current == place;
        // Zero belongs to All, so spaces count from one: index 0 is number 1 with the hint for
        // Ctrl+1, and index 8 is number 9. From index 9 on there is no single digit left, so the
        // key is empty, but the command still carries its number and runs.
        const int number = static_cast<int>(index) + 1;
        commands.push_back(runningThroughTable({.id = "place.space." + space.id,
                                                .title = space.name,
                                                .keywords = {"Space", "Go to"},
                                                .key = index < 9 ? std::optional(placeKey(number)) : std::nullopt,
                                                .group = PaletteGroup::spaces,
                                                .place = std::move(place),
                                                .isCurrent = isCurrent},
                                               CommandCall::of(ShortcutAction::showSpace(number))));
    }
    // A lone account gets no entry of its own, even when spaces brought the method this far.
    if (accounts.size() < 2) return commands;
    for (const AccountSummary& account : accounts) {
        Place place = Place::account(account.id);
        // Designated initializers run in order, so .place copies the place before .run moves it
        // into the closure; swapping them would store a moved-from place. The address becomes the
        // detail only when the account has a short name.
        commands.push_back({.id = "place.account." + account.id,
                            .title = account.title(),
                            .detail = account.shortName ? std::optional(account.email) : std::nullopt,
                            .keywords = {account.email, account.label(), "Account", "Go to"},
                            .group = PaletteGroup::accounts,
                            .place = place,
                            .isCurrent = query->accountID == account.id,
                            .run = show(std::move(place))});
    }
    return commands;
}

// Builds the six go-to entries in a fixed order: inbox, three stacks, later, needs reply. The goTo
// helper captures the locals by reference, so it must not outlive this call; the closures it makes
// own their destination and a strong reference to the model.
std::vector<PaletteCommand> InboxModel::goToCommands() {
    const auto self = shared_from_this();
    const Destination& shown = query->destination;
    const auto goTo = [&](std::string id, std::string title, std::vector<std::string> keywords,
                          std::optional<std::string> key, Destination destination) {
        // Worked out while destination is still whole, since the closure below takes it by move.
        const bool isCurrent = shown == destination;
        return PaletteCommand{.id = std::move(id),
                              .title = std::move(title),
                              .keywords = std::move(keywords),
                              .key = std::move(key),
                              .group = PaletteGroup::goTo,
                              .isCurrent = isCurrent,
                              .run = [self, destination = std::move(destination)] {
                                  self->showDestination(destination);
                              }};
    };
    std::vector<PaletteCommand> commands;
    commands.push_back(goTo("goTo.inbox", "Inbox", {"Go to", "Stacks"}, std::nullopt, Destination::inbox()));
    const struct {
        StackKind stack;
        const char* title;
        const char* key;
    } stacks[] = {{StackKind::mustSee, "Must see", "1"}, {StackKind::fyi, "FYI", "2"}, {StackKind::low, "Low priority", "3"}};
    for (const auto& stack : stacks) {
        // goTo gives the command a run that shows the destination directly; runningThroughTable
        // then replaces it, keeping the id, title, key and isCurrent mark. The id ends in the
        // stack's raw value, so mustSee becomes "goTo.stack.mustSee".
        PaletteCommand command = goTo("goTo.stack." + std::string(rawValue(stack.stack)), stack.title,
                                      {"Go to", "Stack"}, detail::paletteKey(ShortcutAction::showStack(stack.stack), stack.key),
                                      Destination::stack(stack.stack));
        // The stack keys' command, so the palette and the keys go the same way.
        commands.push_back(runningThroughTable(std::move(command), CommandCall::of(InboxCommand::showStack(stack.stack))));
    }
    commands.push_back(goTo("goTo.later", "Later", {"Go to", "Snoozed"}, std::nullopt, Destination::later()));
    // This entry has no Destination to compare, so it is built by hand and asks
    // isShowingNeedsReply() for its mark.
    commands.push_back({.id = "goTo.needsReply",
                        .title = "Needs reply",
                        .keywords = {"Go to", "Answer", "Waiting", "Reply", "To do"},
                        .group = PaletteGroup::goTo,
                        .isCurrent = isShowingNeedsReply(),
                        .run = [self] { self->showNeedsReply(); }});
    return commands;
}

// The list's content decides what is offered: moves when it shows threads, a retry when it failed,
// and nothing otherwise.
std::vector<PaletteCommand> InboxModel::listCommands() {
    const auto self = shared_from_this();
    std::vector<PaletteCommand> commands;
    if (content() == Content::threads()) {
        // The table call is named in .command, but .run goes through performListCommand so that
        // the list takes the keyboard before the selection moves.
        commands.push_back({.id = "list.next",
                            .title = "Next thread",
                            .keywords = {"Down"},
                            .key = detail::paletteKey(ShortcutAction::nextThread, "J"),
                            .group = PaletteGroup::goTo,
                            .command = CommandCall::of(InboxCommand::selectNext),
                            .run = [self] { self->performListCommand(InboxCommand::selectNext); }});
        commands.push_back({.id = "list.previous",
                            .title = "Previous thread",
                            .keywords = {"Up"},
                            .key = detail::paletteKey(ShortcutAction::previousThread, "K"),
                            .group = PaletteGroup::goTo,
                            .command = CommandCall::of(InboxCommand::selectPrevious),
                            .run = [self] { self->performListCommand(InboxCommand::selectPrevious); }});
    }
    if (content() == Content::failed()) {
        // The title speaks of repair only when damage was found and a repair handler is set;
        // either one missing gives "Try again". Both titles run the same retryList().
        commands.push_back({.id = "mail.retry",
                            .title = storeDamage.get() == StoreDamage::found && onRepairStore ? "Repair the mail database"
                                                                                     : "Try again",
                            .keywords = {"Retry", "Reload", "Load mail"},
                            .key = KeyStroke{InboxKey::special(InboxKey::Special::return_)}.hint(),
                            .group = PaletteGroup::mail,
                            .run = [self] { self->retryList(); }});
    }
    return commands;
}

// The local vector named commands hides the model's member of that name here, which is why the
// closures write self->commands to reach the command table.
std::vector<PaletteCommand> InboxModel::accountCommands() {
    if (!hasSeveralAccounts()) return {};
    const auto self = shared_from_this();
    const AccountKeys& keys = accountKeys();
    std::vector<PaletteCommand> commands;
    commands.push_back({.id = "account.choose",
                        .title = "Switch account\u2026",
                        .keywords = {"Accounts", "Choose", "Mailbox"},
                        .key = keys.choose,
                        .group = PaletteGroup::goTo,
                        .command = CommandCall::of(InboxCommand::chooseAccount),
                        .run = [self] { self->commands.perform(CommandCall::of(InboxCommand::chooseAccount)); }});
    // Stepping does not wrap, so a direction with no account left is dropped. With accounts a and
    // b and b chosen, only the previous entry follows the chooser.
    if (canCycleAccount(true)) {
        commands.push_back({.id = "account.next",
                            .title = "Next account",
                            .key = keys.next,
                            .group = PaletteGroup::goTo,
                            .command = CommandCall::of(InboxCommand::nextAccount),
                            .run = [self] { self->commands.perform(CommandCall::of(InboxCommand::nextAccount)); }});
    }
    if (canCycleAccount(false)) {
        commands.push_back({.id = "account.previous",
                            .title = "Previous account",
                            .key = keys.previous,
                            .group = PaletteGroup::goTo,
                            .command = CommandCall::of(InboxCommand::previousAccount),
                            .run = [self] { self->commands.perform(CommandCall::of(InboxCommand::previousAccount)); }});
    }
    return commands;
}

// Sets both the described call and the action from one value, so they cannot differ, and discards
// any run the caller had set. The closure holds the model weakly: a command kept after the model
// is gone does nothing, and the lock keeps the model alive while the call is performed.
PaletteCommand InboxModel::runningThroughTable(PaletteCommand command, CommandCall call) {
    command.command = call;
    command.run = [weak = weak_from_this(), call] {
        if (const auto self = weak.lock()) self->commands.perform(call);
    };
    return command;
}

// The region and the ring are set first, so the command is performed with the list already holding
// the keyboard. Here commands is the model's member, not a local list.
void InboxModel::performListCommand(const InboxCommand& command) {
    keyboardRegion.set(KeyboardRegion::list);
    showsFocusRing.set(true);
    commands.perform(CommandCall::of(command));
}

}  // namespace velmo
