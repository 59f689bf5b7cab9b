// The inbox's palette commands that act on threads: opening, closing and expanding the thread,
// replying through the reading pane, and triage with redo.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/enums/raw_value.hpp"
#include "ui/commands/thread_command.hpp"
#include "ui/inbox/detail/palette_key.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// The keys of the thread family, looked up once: the shortcut table never changes while the
// process runs. Expand and redo show no key where the table binds none.
struct ThreadCommandKeys {
    std::string open = detail::paletteKey(ShortcutAction::openThread, "Enter");
    std::string close = detail::paletteKey(ShortcutAction::closeThread, "Esc");
    std::optional<std::string> expand = detail::boundPaletteKey(ShortcutAction::expandThread);
    std::string reply = detail::paletteKey(ShortcutAction::reply, "R");
    std::string replyAll = detail::paletteKey(ShortcutAction::replyAll, "Shift+R");
    std::string forward = detail::paletteKey(ShortcutAction::forward, "F");
    std::string archive = detail::paletteKey(ShortcutAction::archive, "A");
    std::string trash = detail::paletteKey(ShortcutAction::trash, "Delete");
    std::string snooze = detail::paletteKey(ShortcutAction::snooze, "S");
    std::string addToSpace = detail::paletteKey(ShortcutAction::addToSpace, "Space");
    std::string toggleRead = detail::paletteKey(ShortcutAction::toggleRead, "U");
    std::optional<std::string> redo = detail::boundPaletteKey(ShortcutAction::redo);
};

// The static is built on the first call, once even if several threads arrive together, and lives
// until the process ends. Callers may therefore keep references to its strings, as the table in
// readingPaneCommands does.
const ThreadCommandKeys& threadCommandKeys() {
    static const ThreadCommandKeys keys;
    return keys;
}

// Takes the family by value so that its entries can be moved out rather than copied. They go after
// what is already in the list, in their own order.
void appendThreadFamily(std::vector<PaletteCommand>& commands, std::vector<PaletteCommand> family) {
    commands.insert(commands.end(), std::make_move_iterator(family.begin()), std::make_move_iterator(family.end()));
}

}  // namespace

// Builds a new list from the model's state at the moment of the call. Titles and availability do
// not update afterwards, so a caller asks again once the selection or the open thread has changed.
std::vector<PaletteCommand> InboxModel::threadCommands() {
    // The run closures copy this pointer, so a held command keeps the model alive. Storing such a
    // list in the model itself would make a cycle. shared_from_this also needs a model that a
    // shared_ptr already owns.
    const auto self = shared_from_this();
    const ThreadCommandKeys& keys = threadCommandKeys();
    const auto& open = openThread.get();
    std::vector<PaletteCommand> commands;
    // A selected row whose thread is already open offers nothing to open. With m0 open and m1
    // selected, both open and close appear; with m0 open and selected, only close does.
    if (const auto selected = selectedRowThread(); selected && (!open || open->id != selected->id)) {
        // The command field and the run closure name the same call; change both together, or the
        // entry would perform something other than it declares.
        commands.push_back({.id = "thread.open",
                            .title = "Open thread",
                            .keywords = {"Read"},
                            .key = keys.open,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .command = CommandCall::of(InboxCommand::open),
                            .run = [self] { self->commands.perform(CommandCall::of(InboxCommand::open)); }});
    }
    if (open) {
        commands.push_back({.id = "thread.close",
                            .title = "Close thread",
                            .key = keys.close,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .command = CommandCall::of(InboxCommand::close),
                            .run = [self] { self->commands.perform(CommandCall::of(InboxCommand::close)); }});
    }
    // Not nested under the check for an open thread, because a selected row alone can be enough to
    // expand. The id stays thread.expand while the title follows isReadingExpanded, so a lookup by
    // id finds the entry in both states.
    if (canExpandReading()) {
        commands.push_back({.id = "thread.expand",
                            .title = isReadingExpanded.get() ? "Collapse thread" : "Expand thread",
                            .keywords = {"Full window", "Larger", "Read", "Focus", "Back to the list"},
                            .key = keys.expand,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .command = CommandCall::of(InboxCommand::toggleExpandedReading),
                            .run = [self] {
                                self->commands.perform(CommandCall::of(InboxCommand::toggleExpandedReading));
                            }});
    }
    // Both helpers check their own conditions and return an empty list when nothing applies, so
    // they are called without a test here.
    appendThreadFamily(commands, readingPaneCommands());
    appendThreadFamily(commands, triageCommands());
    return commands;
}

std::vector<PaletteCommand> InboxModel::readingPaneCommands() {
    // A selected row is not enough for replying; the thread has to be open in the pane.
    if (!openThread.get()) return {};
    const ThreadCommandKeys& keys = threadCommandKeys();
    // This table sets the order of the commands, whatever the order of the pane's actions: forward
    // and reply available give reply, then forward. The result of shortcutAction is dereferenced
    // below, so a row added here needs an action that has one.
    const struct {
        ThreadPaneAction action;
        const char* title;
        const std::string& key;
    } replies[] = {{ThreadPaneAction::reply, "Reply", keys.reply},
                   {ThreadPaneAction::replyAll, "Reply all", keys.replyAll},
                   {ThreadPaneAction::forward, "Forward", keys.forward}};
    const auto self = shared_from_this();
    const auto available = threadPane->availableActions();
    std::vector<PaletteCommand> commands;
    for (const auto& reply : replies) {
        if (!available.contains(reply.action)) continue;
        // The id comes from the raw value of the action, such as thread.reply, so changing a raw
        // value changes the id by which the command is found.
        commands.push_back({.id = "thread." + std::string(rawValue(reply.action)),
                            .title = reply.title,
                            .keywords = {"Answer", "Write"},
                            .key = reply.key,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .command = CommandCall::of(*ThreadCommand::shortcutAction(reply.action)),
                            .run = [self, call = CommandCall::of(*ThreadCommand::shortcutAction(reply.action))] {
                                self->commands.perform(call);
                            }});
    }
    return commands;
}

std::vector<PaletteCommand> InboxModel::triageCommands() {
    const auto self = shared_from_this();
    const ThreadCommandKeys& keys = threadCommandKeys();
    std::vector<PaletteCommand> commands;
    if (triageModel.canTriage()) {
        // The number of rows decides whether a count is shown, and triageCount supplies the
        // number. Two rows of one thread each give "2 threads"; a single row gives no detail.
        const std::optional<std::string> detail =
            triageModel.triageRows().size() >= 2
                ? std::optional(countPhrase(static_cast<std::int64_t>(triageModel.triageCount()), "thread"))
                : std::nullopt;
        // Fills in the detail, group and scope that the triage commands share. It captures by
        // reference and so must be called only inside this block; the run closures it is given
        // outlive the block and capture by value.
        const auto action = [&](std::string id, std::string title, std::vector<std::string> keywords,
                                std::optional<std::string> key, std::optional<CommandCall> call,
                                std::function<void()> run) {
            commands.push_back({.id = std::move(id),
                                .title = std::move(title),
                                .detail = detail,
                                .keywords = std::move(keywords),
                                .key = std::move(key),
                                .group = PaletteGroup::thread,
                                .scope = PaletteCommand::Scope::thread,
                                .command = call,
                                .run = std::move(run)});
        };
        // The triage commands run as their keys do, through the command table.
        const auto tableAction = [&](std::string id, std::string title, std::vector<std::string> keywords,
                                     std::string key, const InboxCommand& command) {
            // A local copy of the call, captured by value below, since the command parameter is
            // gone by the time the closure runs.
            const CommandCall call = CommandCall::of(command);
            action(std::move(id), std::move(title), std::move(keywords), std::move(key), call,
                   [self, call] { self->commands.perform(call); });
        };
        tableAction("action.archive", "Archive", {"Done"}, keys.archive, InboxCommand::archive);
        tableAction("action.trash", "Move to trash", {"Delete", "Trash"}, keys.trash, InboxCommand::trash);
        tableAction("action.snooze", "Snooze\u2026", {"Later", "Remind"}, keys.snooze, InboxCommand::snooze);
        // Either an existing space or the ability to edit spaces is enough; the command is left
        // out when both are missing.
        if (!sidebar->spaces.empty() || triageModel.canEditSpaces()) {
            tableAction("action.space", "Add to space\u2026", {"Move", "New space"}, keys.addToSpace,
                        InboxCommand::addToSpace);
        }
        tableAction("action.read", triageModel.triageHasUnread() ? "Mark as read" : "Mark as unread", {"Read", "Unread"},
                    keys.toggleRead, InboxCommand::toggleRead);
        // One target from another stack withholds unsubscribe, as when l0 is taken together with
        // m0 from the must-see stack. all_of also holds for an empty range, so the test does not
        // itself require a target.
        const auto targets = triageModel.triageThreads();
        if (std::all_of(targets.begin(), targets.end(),
                        [](const ThreadSummary& thread) { return thread.stack == StackKind::low; })) {
            // Has neither a key nor a command call, so it goes straight to the triage model
            // instead of through the command table.
            action("action.unsubscribe", "Unsubscribe", {"Newsletter", "List"}, std::nullopt, std::nullopt,
                   [self] { self->triageModel.triage(ThreadAction::unsubscribe()); });
        }
    }
    // Stands outside the canTriage block because redo repeats a remembered action and needs no
    // selection. For the same reason it is in the app group and sets no thread scope. The title
    // dereferences redoable, which relies on canRedo being true only while it is set.
    if (triageModel.canRedo()) {
        commands.push_back({.id = "action.redo",
                            .title = triageModel.redoable.get()->title(),
                            .keywords = {"Redo", "Again", "Do again"},
                            .key = keys.redo,
                            .group = PaletteGroup::app,
                            .run = [self] { self->triageModel.redo(); }});
    }
    return commands;
}

}  // namespace velmo
