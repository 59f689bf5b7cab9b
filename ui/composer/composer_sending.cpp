// Sending the open draft: the checks and the friction tray, the submission, the send state that
// follows the back end's statuses, and the way back into the composer of a send taken back.
#include <algorithm>
#include <utility>

#include "platform/text/grapheme_clusters.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/composer/detail/send_phases.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

using detail::failedPhase;
using detail::isSentPhase;
using detail::secondsUntil;

// Counts grapheme clusters, so a letter with a combining accent is one, and leaves out the
// signature. "See you at ten" above a signature gives 14, the cursor position at the end of the
// user's own words.
int ownTextLength(const ComposeDraft& draft) { return static_cast<int>(graphemeCount(draft.ownText())); }

// Drafts reloads keep the model until they finish.
asio::awaitable<void> reloadSendingDrafts(std::shared_ptr<ComposerModel> model) { co_await model->refreshDrafts(); }

// Holds the back end strongly and the model weakly: the failure is dismissed even if the composer
// goes away meanwhile, and the drafts are then reloaded just for a model that still exists.
asio::awaitable<void> forgetFailedSend(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                       std::string sendID) {
    co_await composing->dismissFailure(std::move(sendID));
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

// Much can change during the wait, so everything is checked again after it: the model still
// exists, does not hold its sent draft, still shows Sent, and has the same draft open. A draft
// opened meanwhile is thus left alone.
asio::awaitable<void> closeAfterSentHold(std::weak_ptr<ComposerModel> weak, ComposerModel::Wait wait,
                                         ComposerModel::Date deadline, std::string draftID) {
    co_await wait(deadline);
    auto model = weak.lock();
    if (!model || model->holdsSent) co_return;
    if (!std::holds_alternative<ComposerModel::SendState::Sent>(model->sendState.get().value)) co_return;
    if (!model->session.get() || model->session.get()->id() != draftID) co_return;
    model->session.set(std::nullopt);
    model->sendState.set(ComposerModel::SendState::idle());
}

}  // namespace

// The guard for touching the composer after a wait. It is false when no session is open, when
// another draft took its place, or when this draft has already moved on to undoable, sending or
// sent.
bool ComposerModel::holdsIdleDraft(const std::string& draftID) const {
    return session.get() && session.get()->id() == draftID &&
           std::holds_alternative<SendState::Idle>(sendState.get().value);
}

void ComposerModel::sendNow() { send(std::nullopt); }

void ComposerModel::send(std::optional<Date> at) {
    // A present sendTask means that a send is being checked or submitted. Each path of runSend
    // that still has a model resets it, or later sends would be ignored.
    if (!isEditing() || sendTask) return;
    endDictation();
    pendingSchedule.set(at);
    // Addresses typed but not committed join the recipients before the draft is copied, so the
    // copy that is saved and checked includes them.
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    if (!session.get()) return;
    ComposeDraft draft = session.get()->draft;
    closeTray();
    // Read at the moment of the request, because the feedback itself plays after several waits.
    const FeedbackInput input = feedback->currentInput();
    // Frozen from here: an edit now would be saved after the back end has taken the draft away.
    submittingDraftID.set(draft.id);
    sendTask = Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft = std::move(draft), at, input] {
        return runSend(weak, composing, draft, at, input);
    });
}

// The arguments are taken by value because the coroutine outlives its caller. The model is locked
// anew after each wait: if it is gone before the submission, nothing is sent, and if it is gone
// after, the outcome is dropped.
asio::awaitable<void> ComposerModel::runSend(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                             ComposeDraft draft, std::optional<Date> at, FeedbackInput input) {
    // A save of an older copy still on its way would otherwise land after this one, and the back
    // end would send, or keep, the draft without its latest edits.
    std::optional<Task> saving;
    // The lock lasts just for this statement, and the task is copied out, so the wait below does
    // not keep the model alive.
    if (const auto model = weak.lock(); model && model->saveTask && !model->saveTask->isFinished()) saving = model->saveTask;
    if (saving) co_await saving->join(WaitErrors::dropped);
    const bool saved = co_await composing->save(draft);
    if (!saved) {
        // The back end would send what it last stored, without the latest edits.
        auto model = weak.lock();
        if (!model) co_return;
        model->submittingDraftID.set(std::nullopt);
        model->sendTask.reset();
        // Marks the open draft as unsaved, which also gets its save tried again later.
        model->noteOpenSave(draft.id, false);
        const std::string text(ComposerWording::sendFailedDraftNotSaved);
        // The message belongs to the draft, so it shows just while that draft is open and idle;
        // the sound and the announcement come either way.
        if (model->holdsIdleDraft(draft.id)) model->sendFailure.set(text);
        model->feedback->play(FeedbackMoment::failure, input);
        if (model->announce) model->announce(text);
        co_return;
    }
    const std::vector<SendFriction> found = co_await composing->friction(draft);
    {
        auto model = weak.lock();
        if (!model) co_return;
        // Only the same draft, still idle, is checked on; anything else drops the warnings.
        bool goesOn = model->holdsIdleDraft(draft.id);
        if (goesOn && !found.empty()) {
            // A blocking finding wins wherever it stands in the list. With a missing attachment
            // first and an invalid address second, the address is reported and no tray opens.
            const auto hard = std::find_if(found.begin(), found.end(),
                                           [](const auto& friction) { return friction.blocksSending(); });
            if (hard != found.end()) {
                model->reportBlock(*hard);
                goesOn = false;
            } else {
                // Warnings are matched by value, so having confirmed 12 recipients does not cover
                // 13. One open warning is shown at a time; a further one comes up when the send
                // runs again after the confirmation.
                const auto& seen = model->acknowledged.get();
                const auto open = std::find_if(found.begin(), found.end(),
                                               [&seen](const auto& friction) { return !seen.contains(friction); });
                if (open != found.end()) {
                    model->tray.set(Tray::friction(*open));
                    if (model->trayHighlight.get() != 0) model->trayHighlight.set(0);
                    goesOn = false;  // `pendingSchedule` keeps the time for the confirmation
                }
            }
        }
        if (!goesOn) {
            model->submittingDraftID.set(std::nullopt);
            model->sendTask.reset();
            co_return;
        }
        // No question is open any more, and `at` carries the time from here on.
        model->pendingSchedule.set(std::nullopt);
    }

    ComposeSendOutcome outcome = ComposeSendOutcome::failed();
    // Both calls pass just the id, so what goes out is the copy stored by the save above.
    if (at) {
        outcome = co_await composing->schedule(draft.id, *at);
    } else {
        outcome = co_await composing->send(draft.id);
    }
    auto model = weak.lock();
    if (!model) co_return;
    // The outcome is applied before another send may start, so one mail is never queued twice.
    model->submittingDraftID.set(std::nullopt);
    model->sendTask.reset();
    model->applySendOutcome(draft, outcome, input);
    if (std::holds_alternative<ComposeSendOutcome::Queued>(outcome.value)) co_await model->refreshDrafts();
}

// Applies the back end's answer in two layers: the composer's own state changes just while it
// still holds this draft idle, while a queued receipt reaches the outbox in any case, so that it
// can be undone there.
void ComposerModel::applySendOutcome(const ComposeDraft& draft, const ComposeSendOutcome& outcome,
                                     FeedbackInput input) {
    const bool holdsDraft = holdsIdleDraft(draft.id);
    if (const auto* blocked = std::get_if<ComposeSendOutcome::Blocked>(&outcome.value)) {
        if (holdsDraft) reportBlock(blocked->friction);
        return;
    }
    if (std::holds_alternative<ComposeSendOutcome::Failed>(outcome.value)) {
        const std::string text(ComposerWording::sendFailedDraftSaved);
        if (holdsDraft) sendFailure.set(text);
        feedback->play(FeedbackMoment::failure, input);
        if (announce) announce(text);
        return;
    }
    // Blocked and Failed have returned above; std::get throws if anything but Queued is left.
    const ComposeSendReceipt& receipt = std::get<ComposeSendOutcome::Queued>(outcome.value).receipt;
    // One reading serves both the outbox and the send state, so their countdowns start at the same
    // instant.
    const Date now = clock();
    outbox.lastSend.set(receipt);
    outbox.lastSendStartedAt.set(now);
    // The receipt decides, not the requested time. Without a time the composer stays open and
    // shows the undo window; with one it closes at once.
    if (!receipt.scheduledFor) {
        if (holdsDraft) {
            sendState.set(SendState::undoable(receipt, now));
            fieldNote.set(std::nullopt);
        }
        if (onSend) onSend();
        feedback->play(FeedbackMoment::send, input);
        outbox.announceCountdown(receipt, ComposerWording::sendingIn(secondsUntil(receipt.sendsAt, now)));
        outbox.watchUndoWindow(receipt);
        return;
    }
    if (holdsDraft) {
        session.set(std::nullopt);  // the composer closes: the mail waits for its time
        tray.set(std::nullopt);
        fieldNote.set(std::nullopt);
        sendFailure.set(std::nullopt);
        sendState.set(SendState::idle());
    }
    if (onSend) onSend();
    feedback->play(FeedbackMoment::send, input);
    if (announce) announce(ComposerWording::scheduledFor(timeWording(*receipt.scheduledFor)));
    // The send moment may be hours away, so this undo offer needs an end of its own instead of the
    // watch on the send moment used above.
    outbox.holdScheduledUndo(receipt);
}

// Turns a blocking finding into a field note, focus and an announcement. A finding without wording
// does nothing, and one that belongs to no field, such as files that are too large, is just
// announced.
void ComposerModel::reportBlock(const SendFriction& friction) {
    // The same wording as the over-limit line beside the files, in the user's own locale.
    const std::optional<std::string> text = ComposerWording::fieldNote(friction, Locale::current());
    if (!text) return;
    if (const auto* invalid = std::get_if<SendFriction::InvalidAddress>(&friction.value)) {
        // To is the fallback when no field lists the address. The search runs To, Cc, Bcc and
        // compares exactly, so an address in both To and Cc is noted on To, and "ZED@" does not
        // match "zed@".
        Field field = Field::to;
        for (const Field candidate : {Field::to, Field::cc, Field::bcc}) {
            const auto listed = recipients(candidate);
            if (std::any_of(listed.begin(), listed.end(),
                            [invalid](const auto& participant) { return participant.email == invalid->address; })) {
                field = candidate;
                break;
            }
        }
        // A hidden row has to be shown before the note and the focus go to it.
        if (field == Field::cc && session.get() && !session.get()->showsCc) {
            session.edit([](auto& open) { open->showsCc = true; });
        }
        if (field == Field::bcc && session.get() && !session.get()->showsBcc) {
            session.edit([](auto& open) { open->showsBcc = true; });
        }
        fieldNote.set(FieldNote{.field = field, .text = *text});
        requestFocus(field, std::nullopt);
    } else if (std::holds_alternative<SendFriction::NoRecipients>(friction.value)) {
        fieldNote.set(FieldNote{.field = Field::to, .text = *text});
        requestFocus(Field::to, std::nullopt);
    }
    if (announce) announce(*text);
}

// Works just from an open friction tray; otherwise it returns without touching the focus or the
// pending time.
void ComposerModel::backToDraft() {
    const auto& open = tray.get();
    const auto* asked = open ? std::get_if<Tray::Friction>(&open->value) : nullptr;
    if (!asked) return;
    // Read before closeTray, because `asked` points into the tray's value.
    const bool isEmptySubject = std::holds_alternative<SendFriction::EmptySubject>(asked->friction.value);
    pendingSchedule.set(std::nullopt);
    closeTray();
    const auto& current = session.get();
    // A reply goes to its body even for an empty subject; a new mail or a forward goes to the
    // subject field.
    if (isEmptySubject && !(current && current->draft.kind == ComposeDraft::Kind::reply)) {
        requestFocus(Field::subject, std::nullopt);
        return;
    }
    std::optional<int> cursor;
    if (current) cursor = ownTextLength(current->draft);
    requestFocus(Field::body, cursor);
}

// Moves the state just from Undoable or Sending, so a status repeated after Sent or after a
// failure changes nothing. Phases other than failed and sent are ignored here.
void ComposerModel::settleOpenSend(const ComposeSendStatus& status) {
    const auto& state = sendState.get().value;
    if (!std::holds_alternative<SendState::Undoable>(state) && !std::holds_alternative<SendState::Sending>(state)) {
        return;
    }
    if (const auto* failed = failedPhase(status)) {
        // The end of the undo window would otherwise still fire and move the state set below.
        if (outbox.windowTask) outbox.windowTask->cancel();
        sendState.set(SendState::idle());
        const std::string text = ComposerWording::failure(failed->reason);
        sendFailure.set(text);
        if (announce) announce(text);
        // Forgotten by the back end so that the draft, open again, can be sent again.
        Task::spawn(main_, [weak = weak_from_this(), composing = composing, sendID = status.id] {
            return forgetFailedSend(weak, composing, sendID);
        });
    } else if (isSentPhase(status)) {
        if (outbox.windowTask) outbox.windowTask->cancel();
        sendState.set(SendState::sent());
        if (announce) announce(std::string(ComposerWording::sent));
        // The draft's id is taken now, so that the end of the hold can tell whether another draft
        // was opened meanwhile.
        Task::spawn(main_, [weak = weak_from_this(), wait = wait, deadline = clock() + sentHold,
                            draftID = session.get()->id()] { return closeAfterSentHold(weak, wait, deadline, draftID); });
    }
}

// An empty draft means that the undo brought nothing back, and then nothing is said or opened.
// Without an input the draft returns with no feedback.
void ComposerModel::returnToDrafts(std::optional<ComposeDraft> draft, std::optional<FeedbackInput> input) {
    if (!draft) return;
    if (input) feedback->play(FeedbackMoment::undo, *input);
    if (announce) announce(std::string(ComposerWording::backInDrafts));
    if (draft->thread && revealThread) revealThread(*draft->thread);
    // Measured before the draft is moved into the session.
    const int cursor = ownTextLength(*draft);
    startSession(std::move(*draft), cursor);
    reloadDrafts();
}

void ComposerModel::reloadDrafts() {
    // shared_from_this needs the model to be owned by a shared_ptr and throws otherwise.
    Task::spawn(main_, [held = shared_from_this()] { return reloadSendingDrafts(held); });
}

}  // namespace velmo
