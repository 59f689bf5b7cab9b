#pragma once
// Where every key press, modifier change and primary click of the main window is decided, before
// any view sees it: the account quick switch, the palette, the consumers that plug in their own
// keys, the shortcuts, and finally the list, trays, sidebar and reading pane. Each event is either
// consumed (no view sees it) or passes unchanged to the focused view. What a key does follows only
// from the models' state at that moment. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "ui/commands/command_table.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/window/key_event.hpp"

namespace velmo {

class AccountQuickSwitch;
class InboxModel;
class JumpTimer;
class PaletteKeyTarget;
class SettingsKeyTarget;
class UndoManager;

class KeyboardMonitor {
public:
    // Consumed or passed, final; none lets the routing go on.
    using Interceptor = std::function<std::optional<bool>(const KeyEvent&)>;

    // Where keys go to consumers that bring their own handling. An empty route takes nothing.
    struct Routes {
        // The reading pane's attachment chips.
        std::function<bool(const KeyEvent&)> attachmentChips{};
        // The search keys, offered before the composer while the search field has the keyboard
        // and again after it.
        std::function<bool(const KeyEvent&, InboxModel&)> searchKeys{};
        // The composer's keys, and whether it has an open session (which keeps the search field
        // from taking keys first).
        std::function<bool(const KeyEvent&)> composerKeys{};
        std::function<bool()> composerIsOpen{};
        // The to-do list's keys, with the shift flag.
        std::function<bool(const InboxKey&, bool shift)> todoKeys{};
        // The composer's share of undo as the undo command runs it, with no text field's own typing
        // to leave it to: whether it has something to undo, and undoing it (true when it did).
        std::function<bool()> composerCanUndo{};
        std::function<bool()> composerUndo{};
        // An undo pill is still seen fading out after its notice ended, naming Ctrl+Z.
        std::function<bool()> undoPillLeaving{};
    };

    KeyboardMonitor();

    // The palette's toggle, undo, redo and the account quick switch as commands of the model's
    // table, which the keys here run; the subscription unbinds them. This must outlive it.
    [[nodiscard]] Subscription bindCommands();
    // True when the event is consumed.
    bool handle(const KeyEvent& event);
    // The interceptor's final "pass" on the latest key press: the focused widget has the key and
    // the window's accelerators must not act on it either. Forgotten at the next event.
    [[nodiscard]] bool interceptorPassedKey() const noexcept { return interceptorPassedKey_; }
    // The table's command a key press stands for as a chord (Ctrl with a character, F9), which the
    // window runs once the routing here passed the key and only where its keys reach; none for any
    // other key and while an input method composes, which owns every key.
    [[nodiscard]] static std::optional<CommandCall> chordOf(const KeyEvent& event);
    // The application lost the focus: a running quick switch ends without switching.
    void applicationDidResignActive();

    // Asked before anything else: the first-run screens fill it through the window's monitor.
    Interceptor interceptor{};
    // The models keys reach; any may be missing, and without `model` every event passes.
    std::shared_ptr<InboxModel> model;
    std::shared_ptr<SettingsKeyTarget> settings;
    std::shared_ptr<PaletteKeyTarget> palette;
    std::shared_ptr<AccountQuickSwitch> quickSwitch;
    Routes routes;
    // The window's undo manager, which Ctrl+Z and Ctrl+Shift+Z reach when no inbox notice or
    // redo takes them (the space editors' changes); none leaves those keys to the inbox alone.
    UndoManager* undoManager = nullptr;
    // Runs model changes without their animations; runs them plainly when unset.
    std::function<void(const std::function<void()>&)> withoutAnimation{};
    // Ends the editing of the focused text field (the settings' Escape); set by the window.
    std::function<void()> endEditing{};
    // The latency instrument each visible jump starts; the shared one unless replaced.
    JumpTimer* jumps;

private:
    bool handleKey(const KeyEvent& event);
    bool handleSettingsKey(const KeyEvent& event);
    bool handlePaletteKey(const KeyEvent& event);
    bool handlePlainKey(const KeyEvent& event, InboxModel& inbox);
    bool handleControlKey(const KeyEvent& event, InboxModel& inbox);
    bool handleClick(const KeyEvent& event);
    // The inbox tray's keys, shared by both routings: the moves, Return and Escape.
    bool handleInboxTrayKey(const InboxKey& key, bool hasTextFocus, bool sideKeys, InboxModel& inbox);
    bool performGated(const InboxCommand& command, const KeyEvent& event, InboxModel& inbox);
    bool performReplyKey(const ShortcutAction& action, InboxModel& inbox);
    void quietly(const std::function<void()>& changes);
    // What the undo and redo commands would take back or do again, newest first.
    [[nodiscard]] bool canUndo() const;
    void undo();
    [[nodiscard]] bool canRedo() const;
    void redo();
    void togglePalette();

    bool interceptorPassedKey_ = false;
    // Whether the last press was a key rather than a click.
    bool lastInputWasKey_ = false;
};

}  // namespace velmo
