/*
 * Derives the text, colour and buttons of an outgoing mail's line from its kind, and carries out a
 * button's action on the model's outbox. The kind is a variant: the undo window and a scheduled
 * send have alternatives of their own, the remaining states are plain values. The look holds no
 * reference to the line, so perform needs the line passed in again.
 */
#include "ui/composer/outgoing_line_look.hpp"

#include <utility>
#include <variant>

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/composer/send_button_look.hpp"

namespace velmo {
namespace {

using OutgoingAction = OutgoingLineLook::Action;
using OutgoingButton = OutgoingLineLook::Button;
using OutgoingKind = ComposerOutgoingLine::Kind;

OutgoingButton undoButton(bool withKey, bool animates) {
    OutgoingButton button{.title = std::string(ComposerWording::undo), .action = OutgoingAction::undo, .animates = animates};
    if (withKey) button.keyHint = SendButtonLook::undoKey();
    return button;
}

OutgoingButton editButton() { return OutgoingButton{.title = "Edit", .action = OutgoingAction::edit, .animates = false}; }

// get_if gives null for an undoable or scheduled kind, so those are never failed and no exception
// can arise here.
bool isFailed(const OutgoingKind& kind) {
    const auto* plain = std::get_if<OutgoingKind::Plain>(&kind.value);
    return plain && *plain == OutgoingKind::Plain::failed;
}

}  // namespace

OutgoingLineLook OutgoingLineLook::of(const ComposerOutgoingLine& line, bool showsSubject, Date now) {
    OutgoingLineLook look;
    const bool failed = isFailed(line.kind);
    std::string base = line.text;
    if (const auto* undoable = std::get_if<OutgoingKind::Undoable>(&line.kind.value)) {
        const auto left = SendButtonLook::remainingSeconds(undoable->sendsAt, now);
        // The countdown replaces the model's text, which would not follow the passing seconds.
        base = line.status.isReadReceipt ? ComposerWording::sendingReceiptIn(left) : ComposerWording::sendingIn(left);
        look.hasRing = true;
        look.buttons.push_back(undoButton(true, true));
    } else if (const auto* scheduled = std::get_if<OutgoingKind::Scheduled>(&line.kind.value)) {
        // This undo does not animate, unlike the one in the undo window.
        look.buttons.push_back(scheduled->canUndo ? undoButton(true, false) : editButton());
    } else {
        // std::get throws if the kind holds another alternative, so a new one needs its own branch
        // above.
        switch (std::get<OutgoingKind::Plain>(line.kind.value)) {
            case OutgoingKind::Plain::sending: break;
            case OutgoingKind::Plain::waitingOffline:
                // A waiting read receipt is offered undo rather than edit, and without a key hint.
                look.buttons.push_back(line.status.isReadReceipt ? undoButton(false, true) : editButton());
                break;
            case OutgoingKind::Plain::failed:
                look.buttons.push_back(OutgoingButton{.title = "Try again", .action = OutgoingAction::retry});
                look.buttons.push_back(editButton());
                break;
        }
    }
    // Runs after the kind's text is chosen, so the subject can follow a countdown too: "Sending in
    // 10 s  ·  Lunch". A failed line swaps the model's text for the short wording first, and an
    // empty subject adds no separator.
    if (showsSubject) {
        if (failed) base = std::string(ComposerWording::couldNotSend);
        if (!line.status.subject.empty()) base += "  \u00b7  " + line.status.subject;
    }
    look.text = std::move(base);
    look.isDanger = failed;
    look.showsSpacer = !showsSubject;
    return look;
}

void OutgoingLineLook::perform(Action action, ComposerModel& model, const ComposerOutgoingLine& line) {
    switch (action) {
        case Action::undo: model.outbox.undoSend(line.id); return;
        case Action::retry: model.outbox.retrySend(line.status); return;
        // The status goes along, not just the id, since the outbox treats a failed send
        // differently from others.
        case Action::edit: model.outbox.undoOrReopen(line.status); return;
    }
}

}  // namespace velmo
