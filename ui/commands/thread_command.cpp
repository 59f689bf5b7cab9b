/*
 * Turns a reading-pane command into the shortcut table's action and, through that action, into the
 * text of its key. The hint takes two steps that can each come up empty, first the action and then
 * its stroke, and either way the result is an empty string.
 */
#include "ui/commands/thread_command.hpp"

namespace velmo::ThreadCommand {
using Action = ThreadPaneAction;

std::optional<ShortcutAction> shortcutAction(ThreadPaneAction action) {
    switch (action) {
        case Action::archive: return ShortcutAction::archive;
        case Action::trash: return ShortcutAction::trash;
        case Action::toggleRead: return ShortcutAction::toggleRead;
        case Action::snooze: return ShortcutAction::snooze;
        case Action::addToSpace: return ShortcutAction::addToSpace;
        case Action::todo: return ShortcutAction::addTodo;
        case Action::reply: return ShortcutAction::reply;
        case Action::replyAll: return ShortcutAction::replyAll;
        case Action::forward: return ShortcutAction::forward;
        case Action::previous: return ShortcutAction::previousThread;
        case Action::next: return ShortcutAction::nextThread;
        case Action::expand: return ShortcutAction::expandThread;
        // Both are listed although they return the same as the line after the switch: with each
        // enumerator named and no default, a compiler that warns about unhandled cases can point
        // at a newly added command.
        case Action::downloadAttachments:
        case Action::sendReadReceipt: return std::nullopt;
    }
    return std::nullopt;
}

std::string keyHint(ThreadPaneAction action, Shortcuts::StrokeLookup lookup) {
    const auto shortcut = shortcutAction(action);
    // A null lookup counts as no binding. Both tests run before the call, so neither an empty
    // action nor a null pointer is ever used.
    const auto stroke = shortcut && lookup ? lookup(*shortcut) : std::nullopt;
    return stroke ? stroke->hint() : std::string();
}

}  // namespace velmo::ThreadCommand
