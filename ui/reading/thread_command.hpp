#pragma once
#include <optional>
#include <string>

#include "ui/values/key_stroke.hpp"
#include "ui/values/shortcuts.hpp"
#include "ui/values/thread_pane_action.hpp"

namespace velmo {

// The reading pane's single-key commands while a thread is open.
namespace ThreadCommand {

// The action a key means, Shift held or not: the shortcut table's binding of the stroke, for the
// triage and reply commands (the moves, expanding and the to-do are the list's and the window's
// keys). Characters are compared exactly, so an upper-case letter means nothing.
[[nodiscard]] std::optional<ThreadPaneAction> action(const InboxKey& key, bool shift);

// The shortcut table's action for a command; none for those it binds no key to (downloading the
// attachments, sending a read receipt).
[[nodiscard]] std::optional<ShortcutAction> shortcutAction(ThreadPaneAction action);

// The hint of the first stroke `lookup` binds to the command's action, as every view beside the
// thread shows it ("Shift+R"); empty when it binds none.
[[nodiscard]] std::string keyHint(ThreadPaneAction action, Shortcuts::StrokeLookup lookup = &Shortcuts::stroke);

}  // namespace ThreadCommand

}  // namespace velmo
