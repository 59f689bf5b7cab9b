#pragma once
#include <optional>
#include <string>

#include "ui/commands/key_stroke.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/commands/thread_pane_action.hpp"

namespace velmo {

// The reading pane's commands as the shortcut table binds them; their keys run through the
// command table, as every other key does.
namespace ThreadCommand {

// The shortcut table's action for a command; none for those it binds no key to (downloading the
// attachments, sending a read receipt).
[[nodiscard]] std::optional<ShortcutAction> shortcutAction(ThreadPaneAction action);

// The replies, whose keys act on the open thread as the reading pane's own keys.
inline constexpr ThreadPaneAction kReplies[] = {ThreadPaneAction::reply, ThreadPaneAction::replyAll,
                                                 ThreadPaneAction::forward};

// The hint of the first stroke `lookup` binds to the command's action, as every view beside the
// thread shows it ("Shift+R"); empty when it binds none.
[[nodiscard]] std::string keyHint(ThreadPaneAction action, Shortcuts::StrokeLookup lookup = &Shortcuts::stroke);

}  // namespace ThreadCommand

}  // namespace velmo
