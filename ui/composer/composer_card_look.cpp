/*
 * Turns one session and the model's state into the plain values the composer card draws. Data runs
 * one way: the draft and the model are read, the look is filled roughly from top to bottom, and
 * nothing is written back. What doesn't apply stays at its default, an empty optional or false,
 * which the card can take as "not shown".
 */
#include "ui/composer/composer_card_look.hpp"

#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"

namespace velmo {
namespace {

constexpr double kFieldsTopUnderTitle = 0;
constexpr double kFieldsTopAlone = 8;

}  // namespace

ComposerCardLook ComposerCardLook::of(const ComposerModel& model, const ComposerSession& session) {
    const ComposeDraft& draft = session.draft;
    ComposerCardLook look;
    // Set before the rest because the Cc and Bcc offers and the line buttons below read it from
    // the look.
    look.isEditing = model.isEditing();
    if (draft.kind == DraftKind::new_) look.title = std::string(ComposerWording::title(draft.kind));
    // Filled for each kind, so a reply or forward, which has no visible title, still has a name to
    // be spoken.
    look.accessibleName = std::string(ComposerWording::title(draft.kind));
    look.fieldsTop = look.title ? kFieldsTopUnderTitle : kFieldsTopAlone;

    look.showsFrom = model.senderChoices(draft).size() >= 2;
    if (look.showsFrom) {
        const auto sender = model.currentSender(draft);
        // Without a current sender the address is empty, and the label is built from that empty
        // text.
        look.fromAddress = sender ? sender->email : std::string();
        look.fromLabel = ComposerWording::fromButtonLabel(look.fromAddress);
    }
    look.showsCc = session.showsCc;
    look.showsBcc = session.showsBcc;
    look.offersCc = look.isEditing && !session.showsCc;
    look.offersBcc = look.isEditing && !session.showsBcc;
    look.showsSubject = draft.kind != DraftKind::reply;

    // Gives the text while editing and nothing otherwise, so a line stays but loses its button
    // once the mail is being sent. It captures `look` by reference and therefore needs `isEditing`
    // to be set already.
    const auto whileEditing = [&](std::string_view text) {
        return look.isEditing ? std::optional<std::string>(text) : std::nullopt;
    };
    if (draft.scheduledFor) {
        look.sendingLines.push_back({.kind = SendingLine::Kind::schedule,
                                     .text = ComposerWording::scheduledFor(model.timeWording(*draft.scheduledFor)),
                                     .button = whileEditing(ComposerWording::cancelSchedule),
                                     .buttonLabel = whileEditing(ComposerWording::cancelSchedule)});
    }
    if (draft.remindAt) {
        look.sendingLines.push_back(
            {.kind = SendingLine::Kind::reminder, .text = ComposerWording::remindsYou(model.timeWording(*draft.remindAt))});
    }
    if (draft.asksForReadReceipt) {
        look.sendingLines.push_back({.kind = SendingLine::Kind::readReceipt,
                                     .text = std::string(ComposerWording::asksReadReceipt),
                                     .button = whileEditing(ComposerWording::remove),
                                     .buttonLabel = whileEditing(ComposerWording::dontAskReadReceipt)});
    }

    look.bodyPlaceholder = std::string(ComposerWording::bodyPlaceholder(draft.kind));
    look.showsPlaceholder = draft.body.empty();
    look.showsRewriteUndo = model.canUndoRewrite();
    // The kind is checked too, because a draft of another kind can carry a quoted sender.
    if (draft.kind == DraftKind::reply && draft.quotedSender) look.quoteLine = ComposerWording::quotes(*draft.quotedSender);
    if (!draft.attachments.empty()) look.attachmentNote = model.attachmentLimitText();
    look.sendFailure = model.sendFailure.get();
    if (model.draftUnsaved.get()) look.saveFailure = std::string(ComposerWording::draftNotSaved);
    return look;
}

}  // namespace velmo
