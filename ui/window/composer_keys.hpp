#pragma once
// The composer's keys that its own fields cannot have: sending and scheduling, writing help and
// dictation, the open tray's keys, BackSpace on a recipient field's chips, the single keys that
// start replies and new mail, typing ahead while a new mail opens, and the composer's share of
// Ctrl+Z. Ctrl stands for the command key of the shortcut table; keypad Enter and the ISO Enter
// key are Return, BackSpace is the table's Delete. Main thread only.
#include <memory>

#include "ui/commands/shortcut_action.hpp"
#include "ui/observation/observer_list.hpp"

namespace velmo {

class ComposerModel;
class InboxModel;
struct KeyEvent;

struct ComposerKeys {
    // The composer's commands in the inbox's command table: new mail, sending, scheduling, the
    // reminder, writing help and dictation, each available while its key would act. The keys below
    // run them through the table; the subscription tells the table of their changes and unbinds
    // them when it ends.
    [[nodiscard]] static Subscription bindCommands(InboxModel& inbox, const std::shared_ptr<ComposerModel>& composer);
    // True when the key press is consumed; anything else passes on to the inbox's keys.
    static bool handle(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox);
    // Ctrl+Z: a writing-help rewrite first, then the writing notes, the focused field's own
    // typing, the newer of the last send and the inbox's action, and a discarded draft. False
    // leaves the key to the focused field or the inbox.
    static bool undo(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox);
    // Whether `undo` would take something back with no text field holding the keyboard.
    [[nodiscard]] static bool canUndo(const ComposerModel& composer, const InboxModel& inbox);
    // A reply, reply-all or forward of the open thread; a reply already open on it only takes the
    // caret to the end of its body. False without an open thread.
    static bool openReply(const ShortcutAction& kind, ComposerModel& composer, InboxModel& inbox);
};

}  // namespace velmo
