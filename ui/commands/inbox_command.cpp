/*
 * Translates a key pressed over the thread list into an InboxCommand, and reads back the data a
 * command carries. The shortcut table is asked first, and the keys fixed here are tried only when
 * it gives no command for the list. The overload with shift handles triage keys and shifted keys,
 * and hands other unshifted keys to the simpler overload.
 */
#include "ui/commands/inbox_command.hpp"

#include "ui/commands/shortcuts.hpp"

namespace velmo {

std::optional<StackKind> InboxCommand::stack() const noexcept {
    if (case_ != Case::showStack) return std::nullopt;
    return static_cast<StackKind>(data_);
}

// The case is checked first because 0 means backwards here but is also what cases without data
// hold.
std::optional<bool> InboxCommand::extendsForward() const noexcept {
    if (case_ != Case::extendSelection) return std::nullopt;
    return data_ != 0;
}

std::optional<InboxCommand> InboxCommand::from(const InboxKey& key) {
    if (const auto action = Shortcuts::action(KeyStroke{key})) {
        using A = ShortcutAction::Case;
        switch (action->which()) {
            case A::showStack: return showStack(*action->stack());
            case A::nextThread: return selectNext;
            case A::previousThread: return selectPrevious;
            case A::openThread: return open;
            case A::closeThread: return close;
            case A::chooseAccount: return chooseAccount;
            case A::previousAccount: return previousAccount;
            case A::nextAccount: return nextAccount;
            // Leaves the switch without returning, so a key the table binds to some other action
            // still reaches the arrow checks below.
            default: break;
        }
    }
    if (key == InboxKey::special(InboxKey::Special::left)) return collapse;
    if (key == InboxKey::special(InboxKey::Special::right)) return expand;
    return std::nullopt;
}

std::optional<InboxCommand> InboxCommand::from(const InboxKey& key, bool shift) {
    using A = ShortcutAction::Case;
    if (!shift) {
        if (const auto action = Shortcuts::action(KeyStroke{key})) {
            switch (action->which()) {
                case A::archive: return archive;
                case A::trash: return trash;
                case A::snooze: return snooze;
                case A::addToSpace: return addToSpace;
                case A::toggleRead: return toggleRead;
                default: break;
            }
        }
        // Looks the stroke up again, this time for navigation and the arrows.
        return from(key);
    }
    if (const auto action = Shortcuts::action(KeyStroke{.key = key, .shift = true});
        action && action->which() == A::expandThread) {
        return toggleExpandedReading;
    }
    // Shift with the selection keys extends the selection, though the table binds shifted arrows
    // to moving a to-do step: over the list the selection comes first.
    if (key == InboxKey::special(InboxKey::Special::down) || key == InboxKey::character("j")) {
        return extendSelection(true);
    }
    if (key == InboxKey::special(InboxKey::Special::up) || key == InboxKey::character("k")) {
        return extendSelection(false);
    }
    // No fallback to the unshifted meaning: Shift with an archive key, for example, gives no
    // command.
    return std::nullopt;
}

}  // namespace velmo
