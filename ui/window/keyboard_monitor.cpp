#include "ui/window/keyboard_monitor.hpp"


#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text/control_characters.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/commands/thread_command.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/attachment_transfers.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/window/keyboard_targets.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

using Key = KeyEvent::Key;
using KeySpecial = InboxKey::Special;
using Kind = JumpTimer::Kind;

bool isSpecial(const InboxKey& key, KeySpecial special) { return key == InboxKey::special(special); }

bool frameHolds(const Rect& frame, const Point& point) {
    return point.x >= frame.origin.x && point.x < frame.origin.x + frame.size.width && point.y >= frame.origin.y &&
           point.y < frame.origin.y + frame.size.height;
}

bool isArrow(const InboxKey& key) {
    return isSpecial(key, KeySpecial::left) || isSpecial(key, KeySpecial::right) || isSpecial(key, KeySpecial::up) ||
           isSpecial(key, KeySpecial::down);
}

bool isSnoozeTyping(const InboxKey& key, const InboxModel& inbox) {
    const auto& open = inbox.trays.tray.get();
    if (!open || !std::holds_alternative<InboxModel::Tray::Snooze>(open->value) ||
        !inbox.trays.hasSnoozeFieldLostKeyboard()) {
        return false;
    }
    return std::holds_alternative<std::string>(key.value) || isSpecial(key, KeySpecial::delete_);
}

std::optional<ShortcutAction> controlShortcut(const std::string& character) {
    if (character.empty()) return std::nullopt;
    return Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .command = true});
}

}  // namespace

KeyboardMonitor::KeyboardMonitor() : jumps(&JumpTimer::shared()) {}

Subscription KeyboardMonitor::bindCommands() {
    if (!model) return {};
    CommandTable& table = model->commands;
    table.bind(CommandCall::of(ShortcutAction::commandPalette).id,
               {.isAvailable = [this](int) { return palette && !(quickSwitch && quickSwitch->isActive.get()); },
                .perform = [this](int) { quietly([this] { togglePalette(); }); }});
    table.bind(CommandCall::of(ShortcutAction::undo).id,
               {.isAvailable = [this](int) { return canUndo(); }, .perform = [this](int) { quietly([this] { undo(); }); }});
    table.bind(CommandCall::of(ShortcutAction::redo).id,
               {.isAvailable = [this](int) { return canRedo(); }, .perform = [this](int) { quietly([this] { redo(); }); }});
    // The number is 1 forward, as the shortcut table's two strokes of the switch.
    table.bind(CommandCall::of(ShortcutAction::quickSwitchAccount(true)).id,
               {.isAvailable = [this](int) { return quickSwitch && model && model->hasSeveralAccounts(); },
                .perform = [this](int forward) {
                    if (palette) palette->close();
                    quickSwitch->advance(forward != 0);
                }});
    std::vector<Subscription> followed;
    const auto changed = [weak = model->weak_from_this()] {
        if (const auto held = weak.lock()) held->commands.availabilityMayHaveChanged();
    };
    followed.push_back(model->triageModel.undoNotice.subscribe(changed));
    followed.push_back(model->triageModel.redoable.subscribe(changed));
    if (quickSwitch) followed.push_back(quickSwitch->isActive.subscribe(changed));
    if (undoManager) followed.push_back(undoManager->onChange.subscribe(changed));
    // A tray closed from the keyboard gives it back to the list's row, whose ring then shows where
    // it went; the click that opened the tray had hidden the ring. A keyboard going back to the
    // sidebar's controls (New space) stays there: the rows' ring would pull it to the chosen place.
    followed.push_back(model->trays.tray.subscribe([this] {
        if (!model->trays.tray.get() && lastInputWasKey_ &&
            model->keyboardRegion.get() == InboxModel::KeyboardRegion::list) {
            model->showsFocusRing.set(true);
        }
    }));
    auto kept = std::make_shared<std::vector<Subscription>>(std::move(followed));
    return Subscription([weak = model->weak_from_this(), kept]() mutable {
        kept.reset();
        const auto held = weak.lock();
        if (!held) return;
        for (const auto& action : {ShortcutAction::commandPalette, ShortcutAction::undo, ShortcutAction::redo,
                                   ShortcutAction::quickSwitchAccount(true)}) {
            held->commands.unbind(CommandCall::of(action).id);
        }
    });
}

bool KeyboardMonitor::canUndo() const {
    if (routes.composerCanUndo && routes.composerCanUndo()) return true;
    return (model && model->hasUndoNotice()) || (undoManager && undoManager->canUndo());
}

void KeyboardMonitor::undo() {
    if (routes.composerUndo && routes.composerUndo()) return;
    if (model && model->hasUndoNotice()) {
        model->undoLatest();
    } else if (routes.undoPillLeaving && routes.undoPillLeaving()) {
        // The pill still on screen names this key for its own change, whose notice has ended: the
        // window's older changes are left alone until the pill has gone.
        return;
    } else if (undoManager && undoManager->canUndo()) {
        undoManager->undo();
    }
}

bool KeyboardMonitor::canRedo() const {
    return (model && model->triageModel.canRedo()) || (undoManager && undoManager->canRedo());
}

void KeyboardMonitor::redo() {
    if (model && model->triageModel.canRedo()) {
        model->triageModel.redo();
    } else if (undoManager && undoManager->canRedo()) {
        undoManager->redo();
    }
}

void KeyboardMonitor::togglePalette() {
    // From the settings the palette opens in their place.
    if (settings && settings->isOpen()) {
        settings->close();
        jumps->begin(Kind::paletteOpen);
        palette->open();
        return;
    }
    if (!palette->isOpen()) jumps->begin(Kind::paletteOpen);
    palette->toggle();
}

void KeyboardMonitor::quietly(const std::function<void()>& changes) {
    if (withoutAnimation) {
        withoutAnimation(changes);
    } else {
        changes();
    }
}

bool KeyboardMonitor::handle(const KeyEvent& event) {
    interceptorPassedKey_ = false;
    if (event.type != KeyEvent::Type::modifiersChanged) lastInputWasKey_ = event.type == KeyEvent::Type::keyDown;
    if (interceptor) {
        if (const auto answer = interceptor(event)) {
            interceptorPassedKey_ = !*answer && event.type == KeyEvent::Type::keyDown;
            return *answer;
        }
    }
    if (!model) return false;
    switch (event.type) {
        case KeyEvent::Type::modifiersChanged:
            // Letting go of Ctrl picks the highlighted account; the change itself always passes.
            if (quickSwitch && quickSwitch->isActive.get() && !event.modifiers.control) {
                jumps->begin(Kind::space);
                quietly([this] { quickSwitch->commit(); });
            }
            return false;
        case KeyEvent::Type::leftMouseDown: return handleClick(event);
        case KeyEvent::Type::keyDown: break;
    }
    // An input method that composes owns every key until it commits its text.
    if (event.isComposing) return false;
    bool consumed = false;
    quietly([&] { consumed = settings && settings->isOpen() ? handleSettingsKey(event) : handleKey(event); });
    return consumed;
}

std::optional<CommandCall> KeyboardMonitor::chordOf(const KeyEvent& event) {
    const auto& held = event.modifiers;
    if (event.type != KeyEvent::Type::keyDown || event.isComposing || held.alt || held.super) return std::nullopt;
    if (event.key == Key::f9) {
        if (!held.none()) return std::nullopt;
        return CommandTable::chord(KeyStroke{.key = InboxKey::special(KeySpecial::f9)});
    }
    const std::string character = firstKeyCharacter(event);
    if (!held.control || character.empty()) return std::nullopt;
    return CommandTable::chord(KeyStroke{.key = InboxKey::character(character), .command = true, .shift = held.shift});
}

void KeyboardMonitor::applicationDidResignActive() {
    if (!quickSwitch) return;
    quietly([this] { quickSwitch->cancel(); });
}

bool KeyboardMonitor::handleClick(const KeyEvent& event) {
    InboxModel& inbox = *model;
    inbox.showsFocusRing.set(false);
    if (settings) settings->setShowsFocusRing(false);
    inbox.threadPane->transfers->setFocused(std::nullopt);
    // A click outside the content (the title bar, another window) closes nothing.
    if (!event.location) return false;
    if (palette && palette->isOpen() && !frameHolds(palette->frame(), *event.location)) {
        quietly([this] { palette->close(); });
        return true;
    }
    if (inbox.trays.tray.get() && !frameHolds(inbox.trays.trayFrame, *event.location)) {
        inbox.trays.closeTray();
        return true;
    }
    return false;
}

bool KeyboardMonitor::handleKey(const KeyEvent& event) {
    InboxModel& inbox = *model;
    const auto& held = event.modifiers;

    if (quickSwitch) {
        bool switchKeyWithOneAccount = false;
        if (event.key == Key::tab && held.control && !held.alt && !held.super) {
            const auto action =
                Shortcuts::action(KeyStroke{.key = InboxKey::special(KeySpecial::tab), .command = true, .shift = held.shift});
            if (action && action->which() == ShortcutAction::Case::quickSwitchAccount) {
                if (inbox.commands.perform(CommandCall::of(*action))) return true;
                switchKeyWithOneAccount = true;
            }
        }
        if (!switchKeyWithOneAccount && quickSwitch->isActive.get()) {
            if (event.key == Key::escape) quickSwitch->cancel();
            return true;
        }
    }

    if (palette) {
        if (held.controlOnly() && controlShortcut(firstKeyCharacter(event)) == ShortcutAction::commandPalette &&
            inbox.commands.perform(CommandCall::of(ShortcutAction::commandPalette))) {
            return true;
        }
        if (palette->isOpen()) return handlePaletteKey(event);
    }

    if (routes.attachmentChips && routes.attachmentChips(event)) return true;
    const auto& search = inbox.search.session.get();
    const bool composerIsOpen = routes.composerIsOpen && routes.composerIsOpen();
    if (search && search->keyboardInField && !composerIsOpen && routes.searchKeys && routes.searchKeys(event, inbox)) {
        return true;
    }
    if (composerIsOpen && event.hasTextFocus && !event.text.empty() && !event.isComposing && held.atMostShift()) {
        jumps->begin(Kind::composerKey);
    } else if (const std::string character = firstKeyCharacter(event);
               !event.focusKeepsKeys() && held.none() && !character.empty() &&
               Shortcuts::action(KeyStroke{.key = InboxKey::character(character)}) == ShortcutAction::newMail) {
        jumps->begin(Kind::composerOpen);
    }
    if (routes.composerKeys && routes.composerKeys(event)) return true;
    if (routes.searchKeys && routes.searchKeys(event, inbox)) return true;

    if (held.control && held.shift && !held.alt && !held.super) {
        if (lowercased(event.characters) != "z") return false;
        // A text field redoes its own typing.
        if (event.hasTextFocus) return false;
        return inbox.commands.perform(CommandCall::of(ShortcutAction::redo));
    }
    if (held.controlOnly()) return handleControlKey(event, inbox);
    if (held.control || held.alt || held.super) return false;
    return handlePlainKey(event, inbox);
}

bool KeyboardMonitor::handleControlKey(const KeyEvent& event, InboxModel& inbox) {
    const std::string character = firstKeyCharacter(event);
    // Ctrl with a number and Ctrl+T pass on to the window, which runs their commands while nothing
    // open has those keys.
    if (!inbox.trays.tray.get() && settings && controlShortcut(character) == ShortcutAction::settings) {
        settings->open();
        return true;
    }
    // Under text focus Ctrl+Z is the field's own undo, notice or not. Otherwise it takes the newer
    // of the inbox's and the to-do list's notices.
    if (lowercased(event.characters) == "z" && !event.hasTextFocus &&
        inbox.commands.perform(CommandCall::of(ShortcutAction::undo))) {
        return true;
    }
    return !character.empty() && inbox.triageModel.handleSpaceEditorCommandKey(character);
}

bool KeyboardMonitor::handleInboxTrayKey(const InboxKey& key, bool hasTextFocus, bool sideKeys, InboxModel& inbox) {
    std::optional<InboxCommand> command;
    if (isSpecial(key, KeySpecial::up)) command = InboxCommand::selectPrevious;
    if (isSpecial(key, KeySpecial::down)) command = InboxCommand::selectNext;
    if (isSpecial(key, KeySpecial::return_)) command = InboxCommand::open;
    if (isSpecial(key, KeySpecial::escape)) command = InboxCommand::close;
    if (sideKeys && isSpecial(key, KeySpecial::left)) command = InboxCommand::collapse;
    if (sideKeys && isSpecial(key, KeySpecial::right)) command = InboxCommand::expand;
    if (command) {
        inbox.perform(*command);
        return true;
    }
    // The tray keeps other keys from the list behind it; a field of its own still types them.
    return !hasTextFocus;
}

bool KeyboardMonitor::handlePlainKey(const KeyEvent& event, InboxModel& inbox) {
    const bool shift = event.modifiers.shift;
    const bool textFocus = event.hasTextFocus;
    // Tab stops on buttons here, so a text field is not the only place that keeps its keys: with
    // the focus anywhere in a form (the composer, the search bar, a settings section) Tab moves
    // within it and its letters, Delete and arrows never act on a thread behind it.
    const bool formKeepsKeys = event.focusKeepsKeys();
    // A screen reader follows the keyboard alone, so every control must be a Tab stop: Tab is
    // the toolkit's, going round all the window's controls, as with full keyboard access on; the
    // window puts the rows' ring where it lands.
    if (event.key == Key::tab) return false;
    const auto key = inboxKey(event);
    if (!key) return false;
    if (event.focusTakesArrows && isArrow(*key)) return false;
    if (inbox.trays.tray.get()) {
        if (event.pressesTrayButton()) return false;
        // A text field outside the tray (a reply opened through the accessibility bus) holds the
        // keyboard: its keys are its own, and only Escape still closes the tray over it.
        if (textFocus && !event.focusInTray && !isSpecial(*key, KeySpecial::escape)) return false;
        if (!textFocus) {
            // Names and searches typed into a tray keep the case and layout they were typed in.
            const auto typed = inbox.trays.trayTakesText() ? typedInboxKey(event) : key;
            if (typed && inbox.trays.handleTrayKey(*typed)) return true;
            // Typing the snooze field would have taken follows the keyboard once the field lost it.
            if (isSnoozeTyping(*key, inbox)) return false;
        }
        return handleInboxTrayKey(*key, textFocus, inbox.trays.trayUsesSideKeys(), inbox);
    }
    if (formKeepsKeys) return false;
    if (inbox.keyboardRegion.get() == InboxModel::KeyboardRegion::sidebar &&
        (isSpecial(*key, KeySpecial::up) || isSpecial(*key, KeySpecial::down))) {
        inbox.showsFocusRing.set(true);
        jumps->begin(Kind::stack);
        inbox.showAdjacentDestination(isSpecial(*key, KeySpecial::down));
        return true;
    }
    if (routes.todoKeys && routes.todoKeys(*key, shift)) {
        jumps->begin(Kind::action);
        return true;
    }
    // The space bar presses the focused control; on a list's row (or with no focus) it stays a command.
    if (event.key == Key::space && event.focusOnControl) return false;
    const auto command = InboxCommand::from(*key, shift);
    if (!command) {
        // Any other stroke of the shortcut table runs its command where one is bound and can run
        // now (the replies on the open thread).
        const auto action = Shortcuts::action(KeyStroke{*key, false, shift});
        if (!action) return false;
        if (inbox.commands.perform(CommandCall::of(*action))) return true;
        return performReplyKey(*action, inbox);
    }
    return performGated(*command, event, inbox);
}

// A reply key on an open thread is the reading pane's even where the pane cannot answer it (its
// button is off then): the pane shows that action's hint.
bool KeyboardMonitor::performReplyKey(const ShortcutAction& action, InboxModel& inbox) {
    if (!inbox.openThread.get()) return false;
    for (const ThreadPaneAction reply : ThreadCommand::kReplies) {
        if (ThreadCommand::shortcutAction(reply) != action) continue;
        inbox.threadPane->perform(reply, std::nullopt);
        return true;
    }
    return false;
}

bool KeyboardMonitor::performGated(const InboxCommand& command, const KeyEvent& event, InboxModel& inbox) {
    using Case = InboxCommand::Case;
    const CommandCall call = CommandCall::of(command);
    // The account keys are plain letters: with a modifier held they belong to no command.
    const bool accountKey =
        command.which() == Case::chooseAccount || command.which() == Case::previousAccount || command.which() == Case::nextAccount;
    if ((accountKey && !event.modifiers.none()) || !inbox.commands.isAvailable(call)) return false;
    std::optional<Kind> jump;
    switch (command.which()) {
        case Case::showStack: jump = Kind::stack; break;
        case Case::extendSelection:
        case Case::selectNext:
        case Case::selectPrevious:
            jump = Kind::selection;
            inbox.showsFocusRing.set(true);
            inbox.keyboardRegion.set(InboxModel::KeyboardRegion::list);
            break;
        case Case::previousAccount:
        case Case::nextAccount: jump = Kind::space; break;
        case Case::archive:
        case Case::trash:
        case Case::toggleRead: jump = Kind::action; break;
        default: break;
    }
    if (jump) jumps->begin(*jump);
    inbox.commands.perform(call);
    return true;
}

bool KeyboardMonitor::handleSettingsKey(const KeyEvent& event) {
    InboxModel& inbox = *model;
    const auto& held = event.modifiers;
    if (held.controlOnly()) {
        if (const auto action = controlShortcut(firstKeyCharacter(event))) {
            switch (action->which()) {
                case ShortcutAction::Case::showSpace:
                case ShortcutAction::Case::settings: return true;
                case ShortcutAction::Case::commandPalette:
                    return inbox.commands.perform(CommandCall::of(ShortcutAction::commandPalette));
                default: return false;
            }
        }
    }
    if (held.control || held.alt || held.super) return false;
    if (event.key == Key::tab) {
        // The toolkit moves the focus; the ring shows where it went.
        settings->setShowsFocusRing(true);
        return false;
    }
    const auto key = inboxKey(event);
    if (!key) return false;
    const bool textFocus = event.hasTextFocus;
    if ((inbox.trays.tray.get() || settings->hasTray()) && event.pressesTrayButton()) return false;
    if (inbox.trays.tray.get()) return handleInboxTrayKey(*key, textFocus, true, inbox);
    if (settings->hasTray()) {
        if (isSpecial(*key, KeySpecial::return_)) {
            settings->confirmTray();
            return true;
        }
        if (isSpecial(*key, KeySpecial::escape)) {
            settings->closeTray();
            return true;
        }
        return false;
    }
    // The arrows move between the sections only from the section list: inside a section's
    // controls they are the controls' own.
    if (isSpecial(*key, KeySpecial::up) || isSpecial(*key, KeySpecial::down)) {
        if (event.focusKeepsKeys()) return false;
        settings->setShowsFocusRing(true);
        settings->moveSection(isSpecial(*key, KeySpecial::down));
        return true;
    }
    if (isSpecial(*key, KeySpecial::escape)) {
        if (textFocus) {
            if (endEditing) endEditing();
        } else {
            settings->close();
        }
        return true;
    }
    return false;
}

bool KeyboardMonitor::handlePaletteKey(const KeyEvent& event) {
    InboxModel& inbox = *model;
    const auto& held = event.modifiers;
    if (held.controlOnly()) {
        const std::string character = firstKeyCharacter(event);
        if (character.size() != 1 || !std::isdigit(static_cast<unsigned char>(character[0]))) return false;
        palette->close();
        jumps->begin(Kind::space);
        // The place keys' command, as without the palette; a number with no space does nothing.
        (void)inbox.commands.perform(CommandCall::of(ShortcutAction::showSpace(character[0] - '0')));
        return true;
    }
    if (!held.atMostShift()) return false;
    switch (event.key) {
        case Key::return_:
        case Key::keypadEnter: {
            if (const auto highlighted = palette->highlightedCommand();
                highlighted && highlighted->place && *highlighted->place != inbox.currentPlace()) {
                jumps->begin(Kind::paletteSwitch);
            }
            // Nothing highlighted: the palette stays open with its query.
            if (const auto chosen = palette->highlightedCommand()) {
                palette->close();
                if (chosen->run) chosen->run();
            }
            return true;
        }
        case Key::tab: return true;
        case Key::escape: palette->close(); return true;
        case Key::down:
        case Key::up:
            jumps->begin(Kind::paletteMove);
            palette->moveHighlight(event.key == Key::down ? 1 : -1);
            return true;
        default: break;
    }
    jumps->begin(Kind::paletteQuery);
    // The palette's own field types the text when it has the focus.
    if (event.hasTextFocus) return false;
    std::string query = palette->query();
    if (event.key == Key::backSpace) {
        if (!query.empty()) palette->setQuery(std::string(withoutLastCharacter(query)));
        return true;
    }
    // Keys that type nothing (arrows, function keys) and control characters leave the query alone.
    if (!event.text.empty() && !hasControlCharacters(event.text)) palette->setQuery(query + event.text);
    return true;
}

}  // namespace velmo
