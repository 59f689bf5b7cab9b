/*
 * Decides which key presses the composer consumes and binds its commands into the inbox's command
 * table. A press passes through dictation, the composer's open tray, the Ctrl strokes of a draft
 * and then the plain keys; the first stage that claims it ends the search, so the order of the
 * stages is part of the behaviour. The stage helpers answer with an optional: empty means try the
 * next stage, a value is the final answer. Most strokes run through the command table, so a key
 * and its command share one availability check. Undo weighs the composer's own changes against the
 * inbox's notice, and the same tests feed the command state that the table is told of.
 */
#include "ui/window/composer_keys.hpp"

#include <optional>
#include <string>
#include <variant>

#include "platform/text/control_characters.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/commands/command_table.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/observation/derived.hpp"
#include "ui/window/composer_tray_keys.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

using PressedKey = KeyEvent::Key;

bool isReturn(const KeyEvent& event) { return event.key == PressedKey::return_ || event.key == PressedKey::keypadEnter; }

// Asks the shortcut table instead of assuming the binding, so Return sends or schedules only while
// the table says so. Keypad Enter is looked up as Return too, since callers test `isReturn` first.
bool isReturnBoundTo(bool shift, const ShortcutAction& action) {
    return Shortcuts::action(KeyStroke{.key = InboxKey::special(InboxKey::Special::return_), .command = true,
                                       .shift = shift}) == action;
}

// The first character with Ctrl, and with Shift when held, is bound to the action.
bool isCharacterBoundTo(const KeyEvent& event, const ShortcutAction& action) {
    const std::string character = firstKeyCharacter(event);
    // A key that yields no character has nothing to look up and matches no action.
    if (character.empty()) return false;
    return Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .command = true,
                                       .shift = event.modifiers.shift}) == action;
}

// Return stops a dictation that is still taking words: preparing or listening.
bool takesWords(const DictationModel& dictation) {
    // The phase is a variant; one that holds something other than a simple phase gives null here
    // and counts as not taking words.
    const auto* simple = std::get_if<DictationModel::Phase::Simple>(&dictation.phase.get().value);
    return simple && (*simple == DictationModel::Phase::Simple::preparing ||
                      *simple == DictationModel::Phase::Simple::listening);
}

bool isRecipientField(ComposerField field) {
    return field == ComposerField::to || field == ComposerField::cc || field == ComposerField::bcc;
}

// True only with the tray open on the rewrite and the writing help at its notes. It also proves
// that `writingHelp` is not null, which `canUndo` and `undo` rely on when they dereference it
// right after.
bool isNotesStep(const ComposerModel& composer) {
    const auto& open = composer.tray.get();
    const auto& help = composer.writingHelp.get();
    return open && open->isRewrite() && help && help->step.get() == WritingHelpModel::Step::notes;
}

// Runs the table's command of the action; none when it cannot run now, so the key goes on.
std::optional<bool> performCommand(const ShortcutAction& action, InboxModel& inbox) {
    // The answer is true or empty, never a held false: a command that cannot run leaves the key to
    // the later stages instead of ending the search.
    if (!inbox.commands.perform(CommandCall::of(action))) return std::nullopt;
    return true;
}

// Runs before the tray and the draft strokes, so while words are being taken a plain Return ends
// the dictation and does not reach an open tray or a text field. Without a dictation model no key
// is claimed here.
std::optional<bool> handleDictationKey(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    const auto& dictation = composer.dictation.get();
    if (!dictation) return std::nullopt;
    const auto& held = event.modifiers;
    if (held.none() && isReturn(event) && takesWords(*dictation)) {
        composer.stopDictation(true);
        return true;
    }
    if (held.none() && event.key == PressedKey::escape && composer.isDictating()) {
        (void)composer.dismiss();  // stops the dictation first
        return true;
    }
    // Exactly Ctrl: with Shift, Alt or Super added the stroke goes on to the later stages.
    if (held.controlOnly() && isCharacterBoundTo(event, ShortcutAction::dictate)) {
        return performCommand(ShortcutAction::dictate, inbox);
    }
    return std::nullopt;
}

// Ctrl and Ctrl+Shift strokes of an open draft: sending, scheduling, reminders, writing help.
std::optional<bool> handleDraftStroke(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    const auto& held = event.modifiers;
    // An empty answer from the command leaves this function at once; `handle` then finds Ctrl held
    // and returns false, so the key passes on.
    if (held.controlOnly() && isReturn(event) && isReturnBoundTo(false, ShortcutAction::send)) {
        return performCommand(ShortcutAction::send, inbox);
    }
    // Alt or Super held as well rules the stroke out.
    const bool controlShift = held.control && held.shift && !held.alt && !held.super;
    if (controlShift) {
        // Return is settled in this branch alone: when it is not bound to sending later, it is not
        // tried as the reminder's character.
        if (isReturn(event)) {
            if (isReturnBoundTo(true, ShortcutAction::sendLater)) return performCommand(ShortcutAction::sendLater, inbox);
        } else if (isCharacterBoundTo(event, ShortcutAction::remindMe)) {
            return performCommand(ShortcutAction::remindMe, inbox);
        }
    }
    if (!held.controlOnly()) return std::nullopt;
    if (isCharacterBoundTo(event, ShortcutAction::rewrite)) {
        // Unlike the strokes above, a rewrite that cannot run does not end the function; the press
        // still gets its chance as Ctrl+Z below.
        if (const auto taken = performCommand(ShortcutAction::rewrite, inbox)) return taken;
    }
    // Z is fixed here and not read from the shortcut table; lowercasing lets it work with Caps
    // Lock on. The result becomes an optional that holds a value even when it is false, so a
    // Ctrl+Z that `undo` declines makes `handle` return false at once, without trying its plain
    // keys.
    if (lowercased(event.characters) == "z") return ComposerKeys::undo(event, composer, inbox);
    return std::nullopt;
}

// What the composer's commands read, as one value, so the table hears of a change only when one
// of them turns and not at every keystroke of the draft.
struct ComposerCommandState {
    bool hasSession = false;
    bool isEditing = false;
    bool hasWritingHelp = false;
    bool hasDictation = false;
    bool hasAccount = false;
    bool awaitsKeyboard = false;
    // The composer's share of the window's undo command.
    bool canUndo = false;

    bool operator==(const ComposerCommandState&) const = default;
};

// Reduces both models to yes-or-no answers. Writing help and dictation count by whether they
// exist, the session and account by whether they hold a value, so replacing one account by another
// leaves `hasAccount` as it was.
ComposerCommandState composerCommandState(const ComposerModel& composer, const InboxModel& inbox) {
    return {.hasSession = composer.session.get().has_value(),
            .isEditing = composer.isEditing(),
            .hasWritingHelp = composer.writingHelp.get() != nullptr,
            .hasDictation = composer.dictation.get() != nullptr,
            .hasAccount = composer.composeAccountID().has_value(),
            .awaitsKeyboard = composer.awaitsKeyboard.get(),
            .canUndo = ComposerKeys::canUndo(composer, inbox)};
}

// The actions unbound when the subscription of `bindCommands` ends. It has to name the same
// actions as the `bind` calls there; one bound but not listed would stay in the table.
constexpr ShortcutAction kComposerCommands[] = {ShortcutAction::newMail, ShortcutAction::send, ShortcutAction::sendLater,
                                                ShortcutAction::remindMe, ShortcutAction::rewrite, ShortcutAction::dictate};

}  // namespace

bool ComposerKeys::handle(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    // Key releases are not consumed, nor are presses that belong to an input method's unfinished
    // composition.
    if (event.type != KeyEvent::Type::keyDown || event.isComposing) return false;
    if (const auto taken = handleDictationKey(event, composer, inbox)) return *taken;
    if (composer.tray.get() && ComposerTrayKeys::handle(event, composer)) return true;
    if (const auto taken = handleDraftStroke(event, composer, inbox)) return *taken;

    const auto& held = event.modifiers;
    // From here on only Shift can still be held. A Ctrl, Alt or Super stroke that no stage above
    // claimed is left to the inbox, even while a new mail is opening.
    if (held.control || held.alt || held.super) return false;
    const bool inboxTrayIsOpen = inbox.trays.tray.get().has_value();
    if (event.key == PressedKey::escape) {
        // The inbox closes its own tray first.
        if (inboxTrayIsOpen || !composer.isComposing()) return false;
        (void)composer.dismiss();
        return true;
    }
    if (event.hasTextFocus) {
        // A focused text field keeps every key but a plain BackSpace in an empty recipient field
        // that has chips. With two recipients and no typed text, the second is removed and the key
        // consumed; with "an" typed, the field gets the key and deletes the n.
        if (event.key != PressedKey::backSpace || !held.none()) return false;
        const auto& field = composer.focusedField.get();
        if (!field || !isRecipientField(*field) || !composer.input(*field).empty() ||
            composer.recipients(*field).empty()) {
            return false;  // the field deletes a character
        }
        composer.removeLastRecipient(*field);
        return true;
    }
    // The inbox's open tray has the keyboard, so neither typing ahead nor the single-key shortcuts
    // may take from it.
    if (inboxTrayIsOpen) return false;

    // While a new mail opens, every key is its text.
    if (composer.awaitsKeyboard.get()) {
        // Printable text is passed on as typed. Return may carry a control character or no text,
        // so it is turned into a line break explicitly. Other keys, such as Tab, add nothing but
        // are still consumed, so they cannot trigger an inbox action meanwhile.
        if (!event.text.empty() && !hasControlCharacters(event.text)) {
            composer.acceptTypedText(event.text);
        } else if (isReturn(event)) {
            composer.acceptTypedText("\n");
        }
        return true;
    }
    // A button of a form (this card's Cc, the search bar's chips) keeps its letters too.
    if (event.focusInForm) return false;

    const std::string character = lowercased(event.characters);
    // Single-key shortcuts need exactly one character as the user sees it; a key that yields none
    // or several is passed on.
    if (character.empty() || graphemeCount(character) != 1) return false;
    // The letter is lowercased and Shift is given separately: Shift+R is looked up as "r" with
    // shift set, and Caps Lock alone does not change the binding.
    const auto action = Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .shift = held.shift});
    if (!action) return false;
    if (*action == ShortcutAction::reply || *action == ShortcutAction::replyAll || *action == ShortcutAction::forward) {
        return openReply(*action, composer, inbox);
    }
    if (*action == ShortcutAction::newMail) {
        // Taken even without an account to write from.
        (void)inbox.commands.perform(CommandCall::of(*action));
        return true;
    }
    // The key is bound, but to an action that is not the composer's to start, so the inbox gets
    // it.
    return false;
}

// The inbox has to be owned by a shared pointer: `weak_from_this` is empty otherwise, and then the
// state below stays at its defaults and nothing is unbound at the end.
Subscription ComposerKeys::bindCommands(InboxModel& inbox, const std::shared_ptr<ComposerModel>& composer) {
    CommandTable& table = inbox.commands;
    const std::weak_ptr<ComposerModel> weak = composer;
    // Takes plain function pointers, so the lambdas passed in cannot capture the composer; they
    // get it as an argument after the weak pointer is locked. Once the composer is gone, its
    // commands report themselves unavailable and performing them does nothing.
    const auto bind = [&](const ShortcutAction& action, bool (*available)(const ComposerModel&),
                          void (*perform)(ComposerModel&)) {
        table.bind(CommandCall::of(action).id, {.isAvailable =
                                                    [weak, available](int) {
                                                        const auto held = weak.lock();
                                                        return held && available(*held);
                                                    },
                                                .perform = [weak, perform](int) {
                                                    if (const auto held = weak.lock()) perform(*held);
                                                }});
    };
    // Not while a new mail opens: every key is that draft's text until its field takes the keyboard.
    bind(ShortcutAction::newMail,
         [](const ComposerModel& held) { return held.composeAccountID().has_value() && !held.awaitsKeyboard.get(); },
         [](ComposerModel& held) { held.newMail(); });
    // Needs only an open session, while scheduling, the reminder, writing help and dictation below
    // also ask `isEditing`.
    bind(ShortcutAction::send, [](const ComposerModel& held) { return held.session.get().has_value(); },
         [](ComposerModel& held) { held.send(std::nullopt); });
    bind(ShortcutAction::sendLater, [](const ComposerModel& held) { return held.isEditing(); },
         [](ComposerModel& held) { held.openSendLater(); });
    bind(ShortcutAction::remindMe, [](const ComposerModel& held) { return held.isEditing(); },
         [](ComposerModel& held) { held.openRemindMe(); });
    // Works as a toggle: the same stroke closes the tray when it already shows the rewrite, and
    // opens the writing help when there is no tray or a different one.
    bind(ShortcutAction::rewrite,
         [](const ComposerModel& held) { return held.isEditing() && held.writingHelp.get() != nullptr; },
         [](ComposerModel& held) {
             const auto& open = held.tray.get();
             if (open && open->isRewrite()) {
                 held.closeTray();
             } else {
                 held.openWritingHelp(false);
             }
         });
    bind(ShortcutAction::dictate,
         [](const ComposerModel& held) { return held.isEditing() && held.dictation.get() != nullptr; },
         [](ComposerModel& held) { held.toggleDictation(); });

    // Gathers everything the availability checks depend on into one derived value, computed from
    // the observables listed after the lambda. If either model is gone it falls back to a state
    // with every answer false.
    auto state = std::make_shared<Derived<ComposerCommandState>>(
        [weak, weakInbox = inbox.weak_from_this()] {
            const auto held = weak.lock();
            const auto shown = weakInbox.lock();
            return held && shown ? composerCommandState(*held, *shown) : ComposerCommandState{};
        },
        composer->session, composer->sendState, composer->submittingDraftID, composer->writingHelp,
        composer->dictation, composer->accounts, composer->preferredAccountID, composer->awaitsKeyboard,
        composer->rewriteUndo, composer->discarded, composer->outbox.lastSend, composer->outbox.lastSendStartedAt,
        inbox.triageModel.undoNotice);
    auto changes = std::make_shared<Subscription>(state->subscribe([inbox = inbox.weak_from_this()] {
        if (const auto held = inbox.lock()) held->commands.availabilityMayHaveChanged();
    }));
    // The subscription above reports later changes only; this call tells the table of the commands
    // just bound.
    table.availabilityMayHaveChanged();
    // Stops listening before the derived state is dropped, then unbinds and tells the table, so
    // what reads it sees the commands gone. If the inbox no longer exists, its table went with it
    // and nothing is left to unbind.
    return Subscription([inbox = inbox.weak_from_this(), state, changes]() mutable {
        changes.reset();
        state.reset();
        const auto held = inbox.lock();
        if (!held) return;
        for (const auto& action : kComposerCommands) held->commands.unbind(CommandCall::of(action).id);
        held->commands.availabilityMayHaveChanged();
    });
}

namespace {

// Of a send and an inbox action, the newer is undone.
bool sendIsNewerUndo(const ComposerModel& composer, const InboxModel& inbox) {
    const auto& notice = inbox.triageModel.undoNotice.get();
    const auto& startedAt = composer.outbox.lastSendStartedAt.get();
    // A tie goes to the send. A send started at second 5 beats a notice from second 3 and loses to
    // one from second 8; without a start time it wins only when no notice is shown.
    return composer.outbox.canUndoSend() && (!notice || (startedAt && *startedAt >= notice->startedAt));
}

}  // namespace

// Repeats the conditions of `undo` without its checks of the focused field, so a new kind of undo
// has to be added to both or the command's availability will not match what the key does.
bool ComposerKeys::canUndo(const ComposerModel& composer, const InboxModel& inbox) {
    return composer.canUndoRewrite() || (isNotesStep(composer) && composer.writingHelp.get()->notesCanUndo()) ||
           sendIsNewerUndo(composer, inbox) || (composer.discarded.get() && !inbox.triageModel.undoNotice.get());
}

bool ComposerKeys::undo(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    if (composer.canUndoRewrite()) {
        composer.undoRewrite();
        return true;
    }
    // While the user types in a draft, Ctrl+Z belongs to that text: a past send or a discarded
    // draft must not be brought back by a stroke meant for a typing mistake.
    bool leaveToField = event.hasTextFocus && composer.isEditing();
    if (isNotesStep(composer) && composer.writingHelp.get()->notesCanUndo()) {
        // The notes step back here unless a focused field still has typing of its own to undo.
        if (!(event.hasTextFocus && event.textCanUndo)) {
            composer.writingHelp.get()->undoNotes();
            return true;
        }
        // The focused field undoes its own typing; one with nothing to undo gives way below.
        if (composer.isEditing()) return false;
        leaveToField = false;
    }
    if (leaveToField) return false;

    if (sendIsNewerUndo(composer, inbox)) {
        composer.outbox.undoLastSend();
        return true;
    }
    // The discarded draft comes last and gives way to any inbox notice, whatever its age: false
    // then lets the inbox undo its own action.
    if (composer.discarded.get() && !inbox.triageModel.undoNotice.get()) {
        composer.restoreDiscardedDraft();
        return true;
    }
    return false;
}

bool ComposerKeys::openReply(const ShortcutAction& kind, ComposerModel& composer, InboxModel& inbox) {
    const auto& open = inbox.openThread.get();
    if (!open) return false;
    const auto& session = composer.session.get();
    // All conditions must hold to keep the open draft: pressing reply while a forward of the same
    // thread is open fails on the draft's kind and opens a reply, and reply-all goes through
    // `open` even when a reply is already there.
    if (kind == ShortcutAction::reply && composer.isEditingReply(open->id) && session &&
        session->draft.kind == DraftKind::reply) {
        composer.focusBodyEnd();
        return true;
    }
    // Any kind other than reply-all or forward becomes a plain reply; `handle` passes in only the
    // three reply actions.
    ComposeIntent intent = kind == ShortcutAction::replyAll ? ComposeIntent::replyAll(open->id)
                           : kind == ShortcutAction::forward ? ComposeIntent::forward(open->id)
                                                             : ComposeIntent::reply(open->id);
    composer.open(std::move(intent), std::nullopt);
    return true;
}

}  // namespace velmo
