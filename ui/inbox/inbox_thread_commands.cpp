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

const ThreadCommandKeys& threadCommandKeys() {
    static const ThreadCommandKeys keys;
    return keys;
}

void appendThreadFamily(std::vector<PaletteCommand>& commands, std::vector<PaletteCommand> family) {
    commands.insert(commands.end(), std::make_move_iterator(family.begin()), std::make_move_iterator(family.end()));
}

}  // namespace

std::vector<PaletteCommand> InboxModel::threadCommands() {
    const auto self = shared_from_this();
    const ThreadCommandKeys& keys = threadCommandKeys();
    const auto& open = openThread.get();
    std::vector<PaletteCommand> commands;
    if (const auto selected = selectedRowThread(); selected && (!open || open->id != selected->id)) {
        commands.push_back({.id = "thread.open",
                            .title = "Open thread",
                            .keywords = {"Read"},
                            .key = keys.open,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .run = [self] { self->perform(InboxCommand::open); }});
    }
    if (open) {
        commands.push_back({.id = "thread.close",
                            .title = "Close thread",
                            .key = keys.close,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .run = [self] { self->perform(InboxCommand::close); }});
    }
    if (canExpandReading()) {
        commands.push_back({.id = "thread.expand",
                            .title = isReadingExpanded.get() ? "Collapse thread" : "Expand thread",
                            .keywords = {"Full window", "Larger", "Read", "Focus", "Back to the list"},
                            .key = keys.expand,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .run = [self] { self->toggleExpandedReading(); }});
    }
    appendThreadFamily(commands, readingPaneCommands());
    appendThreadFamily(commands, triageCommands());
    return commands;
}

std::vector<PaletteCommand> InboxModel::readingPaneCommands() {
    if (!openThread.get()) return {};
    const ThreadCommandKeys& keys = threadCommandKeys();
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
        commands.push_back({.id = "thread." + std::string(rawValue(reply.action)),
                            .title = reply.title,
                            .keywords = {"Answer", "Write"},
                            .key = reply.key,
                            .group = PaletteGroup::thread,
                            .scope = PaletteCommand::Scope::thread,
                            .run = [self, action = reply.action] { self->performPaneAction(action); }});
    }
    return commands;
}

std::vector<PaletteCommand> InboxModel::triageCommands() {
    const auto self = shared_from_this();
    const ThreadCommandKeys& keys = threadCommandKeys();
    std::vector<PaletteCommand> commands;
    if (triageModel.canTriage()) {
        const std::optional<std::string> detail =
            triageModel.triageRows().size() >= 2
                ? std::optional(countPhrase(static_cast<std::int64_t>(triageModel.triageCount()), "thread"))
                : std::nullopt;
        const auto action = [&](std::string id, std::string title, std::vector<std::string> keywords,
                                std::optional<std::string> key, std::function<void()> run) {
            commands.push_back({.id = std::move(id),
                                .title = std::move(title),
                                .detail = detail,
                                .keywords = std::move(keywords),
                                .key = std::move(key),
                                .group = PaletteGroup::thread,
                                .scope = PaletteCommand::Scope::thread,
                                .run = std::move(run)});
        };
        action("action.archive", "Archive", {"Done"}, keys.archive, [self] { self->perform(InboxCommand::archive); });
        action("action.trash", "Move to trash", {"Delete", "Trash"}, keys.trash,
               [self] { self->perform(InboxCommand::trash); });
        action("action.snooze", "Snooze\u2026", {"Later", "Remind"}, keys.snooze,
               [self] { self->perform(InboxCommand::snooze); });
        if (!sidebar->spaces.empty() || triageModel.canEditSpaces()) {
            action("action.space", "Add to space\u2026", {"Move", "New space"}, keys.addToSpace,
                   [self] { self->perform(InboxCommand::addToSpace); });
        }
        action("action.read", triageModel.triageHasUnread() ? "Mark as read" : "Mark as unread", {"Read", "Unread"},
               keys.toggleRead, [self] { self->perform(InboxCommand::toggleRead); });
        const auto targets = triageModel.triageThreads();
        if (std::all_of(targets.begin(), targets.end(),
                        [](const ThreadSummary& thread) { return thread.stack == StackKind::low; })) {
            action("action.unsubscribe", "Unsubscribe", {"Newsletter", "List"}, std::nullopt,
                   [self] { self->triageModel.triage(ThreadAction::unsubscribe()); });
        }
    }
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
