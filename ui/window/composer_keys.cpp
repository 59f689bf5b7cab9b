#include "ui/window/composer_keys.hpp"

#include <optional>
#include <string>
#include <variant>

#include "platform/text/control_characters.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/window/composer_tray_keys.hpp"
#include "ui/window/key_event.hpp"
#include "ui/writinghelp/dictation_model.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

using PressedKey = KeyEvent::Key;

bool isReturn(const KeyEvent& event) { return event.key == PressedKey::return_ || event.key == PressedKey::keypadEnter; }

bool isReturnBoundTo(bool shift, const ShortcutAction& action) {
    return Shortcuts::action(KeyStroke{.key = InboxKey::special(InboxKey::Special::return_), .command = true,
                                       .shift = shift}) == action;
}

// The first character with Ctrl, and with Shift when held, is bound to the action.
bool isCharacterBoundTo(const KeyEvent& event, const ShortcutAction& action) {
    const std::string character = firstKeyCharacter(event);
    if (character.empty()) return false;
    return Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .command = true,
                                       .shift = event.modifiers.shift}) == action;
}

// Return stops a dictation that is still taking words: preparing or listening.
bool takesWords(const DictationModel& dictation) {
    const auto* simple = std::get_if<DictationModel::Phase::Simple>(&dictation.phase.get().value);
    return simple && (*simple == DictationModel::Phase::Simple::preparing ||
                      *simple == DictationModel::Phase::Simple::listening);
}

bool isRecipientField(ComposerField field) {
    return field == ComposerField::to || field == ComposerField::cc || field == ComposerField::bcc;
}

bool isNotesStep(const ComposerModel& composer) {
    const auto& open = composer.tray.get();
    const auto& help = composer.writingHelp.get();
    return open && open->isRewrite() && help && help->step.get() == WritingHelpModel::Step::notes;
}

std::optional<bool> handleDictationKey(const KeyEvent& event, ComposerModel& composer) {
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
    if (held.controlOnly() && composer.session.get() && composer.isEditing() &&
        isCharacterBoundTo(event, ShortcutAction::dictate)) {
        composer.toggleDictation();
        return true;
    }
    return std::nullopt;
}

// Ctrl and Ctrl+Shift strokes of an open draft: sending, scheduling, reminders, writing help.
std::optional<bool> handleDraftStroke(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    const auto& held = event.modifiers;
    const bool hasSession = composer.session.get().has_value();
    if (held.controlOnly() && isReturn(event) && hasSession && isReturnBoundTo(false, ShortcutAction::send)) {
        composer.send(std::nullopt);
        return true;
    }
    const bool controlShift = held.control && held.shift && !held.alt && !held.super;
    if (controlShift && hasSession && composer.isEditing()) {
        if (isReturn(event)) {
            if (isReturnBoundTo(true, ShortcutAction::sendLater)) {
                composer.openSendLater();
                return true;
            }
        } else if (isCharacterBoundTo(event, ShortcutAction::remindMe)) {
            composer.openRemindMe();
            return true;
        }
    }
    if (!held.controlOnly()) return std::nullopt;
    if (hasSession && composer.isEditing() && composer.writingHelp.get() &&
        isCharacterBoundTo(event, ShortcutAction::rewrite)) {
        const auto& open = composer.tray.get();
        if (open && open->isRewrite()) {
            composer.closeTray();
        } else {
            composer.openWritingHelp(false);
        }
        return true;
    }
    if (lowercased(event.characters) == "z") return ComposerKeys::undo(event, composer, inbox);
    return std::nullopt;
}

}  // namespace

bool ComposerKeys::handle(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    if (event.type != KeyEvent::Type::keyDown || event.isComposing) return false;
    if (const auto taken = handleDictationKey(event, composer)) return *taken;
    if (composer.tray.get() && ComposerTrayKeys::handle(event, composer)) return true;
    if (const auto taken = handleDraftStroke(event, composer, inbox)) return *taken;

    const auto& held = event.modifiers;
    if (held.control || held.alt || held.super) return false;
    const bool inboxTrayIsOpen = inbox.trays.tray.get().has_value();
    if (event.key == PressedKey::escape) {
        // The inbox closes its own tray first.
        if (inboxTrayIsOpen || !composer.isComposing()) return false;
        (void)composer.dismiss();
        return true;
    }
    if (event.hasTextFocus) {
        if (event.key != PressedKey::backSpace || !held.none()) return false;
        const auto& field = composer.focusedField.get();
        if (!field || !isRecipientField(*field) || !composer.input(*field).empty() ||
            composer.recipients(*field).empty()) {
            return false;  // the field deletes a character
        }
        composer.removeLastRecipient(*field);
        return true;
    }
    if (inboxTrayIsOpen) return false;

    // While a new mail opens, every key is its text.
    if (composer.awaitsKeyboard.get()) {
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
    if (character.empty() || graphemeCount(character) != 1) return false;
    const auto action = Shortcuts::action(KeyStroke{.key = InboxKey::character(character), .shift = held.shift});
    if (!action) return false;
    if (*action == ShortcutAction::reply || *action == ShortcutAction::replyAll || *action == ShortcutAction::forward) {
        return openReply(*action, composer, inbox);
    }
    if (*action == ShortcutAction::newMail) {
        if (const auto account = composer.composeAccountID()) composer.open(ComposeIntent::new_(*account), std::nullopt);
        return true;
    }
    return false;
}

bool ComposerKeys::undo(const KeyEvent& event, ComposerModel& composer, InboxModel& inbox) {
    if (composer.canUndoRewrite()) {
        composer.undoRewrite();
        return true;
    }
    bool leaveToField = event.hasTextFocus && composer.isEditing();
    if (isNotesStep(composer) && composer.writingHelp.get()->notesCanUndo()) {
        if (!(event.hasTextFocus && event.textCanUndo)) {
            composer.writingHelp.get()->undoNotes();
            return true;
        }
        // The focused field undoes its own typing; one with nothing to undo gives way below.
        if (composer.isEditing()) return false;
        leaveToField = false;
    }
    if (leaveToField) return false;

    const auto& notice = inbox.triageModel.undoNotice.get();
    const auto& startedAt = composer.outbox.lastSendStartedAt.get();
    // Of a send and an inbox action, the newer is undone.
    if (composer.outbox.canUndoSend() && (!notice || (startedAt && *startedAt >= notice->startedAt))) {
        composer.outbox.undoLastSend();
        return true;
    }
    if (composer.discarded.get() && !notice) {
        composer.restoreDiscardedDraft();
        return true;
    }
    return false;
}

bool ComposerKeys::openReply(const ShortcutAction& kind, ComposerModel& composer, InboxModel& inbox) {
    const auto& open = inbox.openThread.get();
    if (!open) return false;
    const auto& session = composer.session.get();
    if (kind == ShortcutAction::reply && composer.isEditingReply(open->id) && session &&
        session->draft.kind == DraftKind::reply) {
        composer.focusBodyEnd();
        return true;
    }
    ComposeIntent intent = kind == ShortcutAction::replyAll ? ComposeIntent::replyAll(open->id)
                           : kind == ShortcutAction::forward ? ComposeIntent::forward(open->id)
                                                             : ComposeIntent::reply(open->id);
    composer.open(std::move(intent), std::nullopt);
    return true;
}

}  // namespace velmo
