// Sending the open draft: the checks and the friction tray, the submission, the undo windows, the
// send state that follows the back end's statuses, undo and the way back into the composer, and the
// outgoing lines of the composer, the reply area and the main window's pill.
#include <algorithm>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/sources/feedback.hpp"
#include "ui/values/mail_composing.hpp"

namespace velmo {
namespace {

// A mail due sooner than this counts down as if sent now rather than being listed as scheduled.
constexpr std::chrono::seconds kScheduledLaterMargin{15};

// Whole seconds up to the moment, rounded up; a moment passed gives 0.
std::int64_t secondsUntil(ComposerModel::Date moment, ComposerModel::Date now) {
    if (moment <= now) return 0;
    return std::chrono::ceil<std::chrono::seconds>(moment - now).count();
}

std::optional<ComposerModel::Date> scheduledSendsAt(const ComposeSendStatus& status) {
    if (const auto* waiting = std::get_if<ComposeSendPhase::Scheduled>(&status.phase.value)) return waiting->sendsAt;
    return std::nullopt;
}

const ComposeSendPhase::Failed* failedPhase(const ComposeSendStatus& status) {
    return std::get_if<ComposeSendPhase::Failed>(&status.phase.value);
}

bool isSentPhase(const ComposeSendStatus& status) {
    return std::holds_alternative<ComposeSendPhase::Sent>(status.phase.value);
}

bool samePhases(const std::vector<ComposeSendStatus>& before, const std::vector<ComposeSendStatus>& after) {
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const auto& one, const auto& other) { return one.phase == other.phase; });
}

int ownTextLength(const ComposeDraft& draft) { return static_cast<int>(graphemeCount(draft.ownText())); }

// Drafts reloads keep the model until they finish.
asio::awaitable<void> reloadSendingDrafts(std::shared_ptr<ComposerModel> model) { co_await model->refreshDrafts(); }

void spawnDraftsReload(ComposerModel& model) {
    Task::spawn(model.mainExecutor(), [held = model.shared_from_this()] { return reloadSendingDrafts(held); });
}

asio::awaitable<void> runUndoWindowTask(std::weak_ptr<ComposerModel> weak, ComposerModel::Wait wait,
                                        ComposeSendReceipt receipt) {
    co_await wait(receipt.sendsAt);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    ComposerModel::Date deadline;
    {
        auto model = weak.lock();
        if (!model) co_return;
        if (model->lastSend.get() && model->lastSend.get()->id == receipt.id) {
            model->lastSend.set(std::nullopt);
            model->lastSendStartedAt.set(std::nullopt);
        }
        const auto* waiting = std::get_if<ComposerModel::SendState::Undoable>(&model->sendState.get().value);
        if (waiting && waiting->receipt.id == receipt.id) model->sendState.set(ComposerModel::SendState::sending());
        deadline = model->clock() + model->sendPatience;
    }
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto model = weak.lock();
    if (!model || !std::holds_alternative<ComposerModel::SendState::Sending>(model->sendState.get().value)) co_return;
    // The back end has not said it is sent yet; the outgoing line follows it from here.
    if (model->session.get() && model->session.get()->id() == receipt.draftID) {
        model->session.set(std::nullopt);
        model->sendState.set(ComposerModel::SendState::idle());
    }
}

asio::awaitable<void> runScheduledUndoHold(std::weak_ptr<ComposerModel> weak, ComposerModel::Wait wait,
                                           ComposerModel::Date deadline, std::string receiptID) {
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto model = weak.lock();
    if (model && model->lastSend.get() && model->lastSend.get()->id == receiptID) {
        model->lastSend.set(std::nullopt);
        model->lastSendStartedAt.set(std::nullopt);
    }
}

asio::awaitable<void> forgetFailedSend(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                       std::string sendID) {
    co_await composing->dismissFailure(std::move(sendID));
    if (auto model = weak.lock()) co_await model->refreshDrafts();
}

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

asio::awaitable<void> takeSendBack(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                   std::string sendID, bool wasScheduled, FeedbackInput input) {
    std::optional<ComposeDraft> back = co_await composing->undoSend(std::move(sendID));
    // A mail taken back from its schedule is a plain draft again, and stored so before it shows.
    if (back && wasScheduled && back->scheduledFor) {
        back->scheduledFor.reset();
        const ComposeDraft unscheduled = *back;
        co_await composing->save(unscheduled);
    }
    if (auto model = weak.lock()) model->returnToDrafts(std::move(back), input);
}

asio::awaitable<void> reopenFailed(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                   ComposeSendStatus status, SendFailureReason reason) {
    co_await composing->dismissFailure(status.id);
    const std::vector<ComposeDraft> stored = co_await composing->drafts();
    auto model = weak.lock();
    if (!model) co_return;
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&status](const auto& draft) { return draft.id == status.draftID; });
    std::optional<ComposeDraft> draft;
    if (found != stored.end()) draft = *found;
    model->returnToDrafts(std::move(draft), std::nullopt);
    if (model->session.get() && model->session.get()->id() == status.draftID) {
        model->sendFailure.set(ComposerWording::failure(reason));
    }
}

}  // namespace

bool ComposerModel::holdsIdleDraft(const std::string& draftID) const {
    return session.get() && session.get()->id() == draftID &&
           std::holds_alternative<SendState::Idle>(sendState.get().value);
}

void ComposerModel::sendNow() { send(std::nullopt); }

void ComposerModel::send(std::optional<Date> at) {
    if (!isEditing() || sendTask) return;
    endDictation();
    pendingSchedule.set(at);
    for (const Field field : {Field::to, Field::cc, Field::bcc}) commitInput(field);
    if (!session.get()) return;
    ComposeDraft draft = session.get()->draft;
    closeTray();
    const FeedbackInput input = feedback->currentInput();
    // Frozen from here: an edit now would be saved after the back end has taken the draft away.
    submittingDraftID.set(draft.id);
    sendTask = Task::spawn(main_, [weak = weak_from_this(), composing = composing, draft = std::move(draft), at, input] {
        return runSend(weak, composing, draft, at, input);
    });
}

asio::awaitable<void> ComposerModel::runSend(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                             ComposeDraft draft, std::optional<Date> at, FeedbackInput input) {
    co_await composing->save(draft);
    const std::vector<SendFriction> found = co_await composing->friction(draft);
    {
        auto model = weak.lock();
        if (!model) co_return;
        // Only the same draft, still idle, is checked on; anything else drops the warnings.
        bool goesOn = model->holdsIdleDraft(draft.id);
        if (goesOn && !found.empty()) {
            const auto hard = std::find_if(found.begin(), found.end(),
                                           [](const auto& friction) { return friction.blocksSending(); });
            if (hard != found.end()) {
                model->reportBlock(*hard);
                goesOn = false;
            } else {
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
        model->pendingSchedule.set(std::nullopt);
    }

    ComposeSendOutcome outcome = ComposeSendOutcome::failed();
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
    const ComposeSendReceipt& receipt = std::get<ComposeSendOutcome::Queued>(outcome.value).receipt;
    const Date now = clock();
    lastSend.set(receipt);
    lastSendStartedAt.set(now);
    if (!receipt.scheduledFor) {
        if (holdsDraft) {
            sendState.set(SendState::undoable(receipt, now));
            fieldNote.set(std::nullopt);
        }
        if (onSend) onSend();
        feedback->play(FeedbackMoment::send, input);
        if (announce) announce(ComposerWording::sendingIn(secondsUntil(receipt.sendsAt, now)));
        watchUndoWindow(receipt);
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
    holdScheduledUndo(receipt);
}

void ComposerModel::reportBlock(const SendFriction& friction) {
    // The same wording as the over-limit line beside the files, in the user's own locale.
    const std::optional<std::string> text = ComposerWording::fieldNote(friction, Locale::current());
    if (!text) return;
    if (const auto* invalid = std::get_if<SendFriction::InvalidAddress>(&friction.value)) {
        Field field = Field::to;
        for (const Field candidate : {Field::to, Field::cc, Field::bcc}) {
            const auto listed = recipients(candidate);
            if (std::any_of(listed.begin(), listed.end(),
                            [invalid](const auto& participant) { return participant.email == invalid->address; })) {
                field = candidate;
                break;
            }
        }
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

void ComposerModel::backToDraft() {
    const auto& open = tray.get();
    const auto* asked = open ? std::get_if<Tray::Friction>(&open->value) : nullptr;
    if (!asked) return;
    const bool isEmptySubject = std::holds_alternative<SendFriction::EmptySubject>(asked->friction.value);
    pendingSchedule.set(std::nullopt);
    closeTray();
    const auto& current = session.get();
    if (isEmptySubject && !(current && current->draft.kind == ComposeDraft::Kind::reply)) {
        requestFocus(Field::subject, std::nullopt);
        return;
    }
    std::optional<int> cursor;
    if (current) cursor = ownTextLength(current->draft);
    requestFocus(Field::body, cursor);
}

void ComposerModel::watchUndoWindow(ComposeSendReceipt receipt) {
    if (windowTask) windowTask->cancel();
    windowTask = Task::spawn(main_, [weak = weak_from_this(), wait = wait, receipt = std::move(receipt)] {
        return runUndoWindowTask(weak, wait, receipt);
    });
}

void ComposerModel::holdScheduledUndo(ComposeSendReceipt receipt) {
    if (windowTask) windowTask->cancel();
    windowTask = Task::spawn(main_, [weak = weak_from_this(), wait = wait, deadline = clock() + undoWindow,
                                     receiptID = std::move(receipt.id)] {
        return runScheduledUndoHold(weak, wait, deadline, receiptID);
    });
}

void ComposerModel::applyStatuses(std::vector<ComposeSendStatus> statuses) {
    if (!samePhases(outgoing.get(), statuses)) spawnDraftsReload(*this);
    outgoing.set(std::move(statuses));
    if (!session.get() || outgoing.get().empty()) return;
    const std::string& openID = session.get()->id();
    const auto& listed = outgoing.get();
    const auto last = std::find_if(listed.rbegin(), listed.rend(),
                                   [&openID](const auto& status) { return status.draftID == openID; });
    if (last == listed.rend()) return;
    settleOpenSend(*last);
}

void ComposerModel::settleOpenSend(const ComposeSendStatus& status) {
    const auto& state = sendState.get().value;
    if (!std::holds_alternative<SendState::Undoable>(state) && !std::holds_alternative<SendState::Sending>(state)) {
        return;
    }
    if (const auto* failed = failedPhase(status)) {
        if (windowTask) windowTask->cancel();
        sendState.set(SendState::idle());
        const std::string text = ComposerWording::failure(failed->reason);
        sendFailure.set(text);
        if (announce) announce(text);
        // Forgotten by the back end so that the draft, open again, can be sent again.
        Task::spawn(main_, [weak = weak_from_this(), composing = composing, sendID = status.id] {
            return forgetFailedSend(weak, composing, sendID);
        });
    } else if (isSentPhase(status)) {
        if (windowTask) windowTask->cancel();
        sendState.set(SendState::sent());
        if (announce) announce(std::string(ComposerWording::sent));
        Task::spawn(main_, [weak = weak_from_this(), wait = wait, deadline = clock() + sentHold,
                            draftID = session.get()->id()] { return closeAfterSentHold(weak, wait, deadline, draftID); });
    }
}

void ComposerModel::undoSend() {
    if (const auto* waiting = std::get_if<SendState::Undoable>(&sendState.get().value)) {
        const std::string id = waiting->receipt.id;
        undoSend(id);
    }
}

void ComposerModel::undoSend(const std::string& id) {
    if (windowTask) windowTask->cancel();
    bool wasScheduled = false;
    if (lastSend.get() && lastSend.get()->id == id) {
        wasScheduled = lastSend.get()->scheduledFor.has_value();
        lastSend.set(std::nullopt);
        lastSendStartedAt.set(std::nullopt);
    }
    const FeedbackInput input = feedback->currentInput();
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, id, wasScheduled, input] {
        return takeSendBack(weak, composing, id, wasScheduled, input);
    });
}

void ComposerModel::undoLastSend() {
    if (lastSend.get()) {
        const std::string id = lastSend.get()->id;
        undoSend(id);
    }
}

bool ComposerModel::canUndoSend() const noexcept { return lastSend.get().has_value(); }

void ComposerModel::clearLastSend() {
    lastSend.set(std::nullopt);
    lastSendStartedAt.set(std::nullopt);
}

void ComposerModel::returnToDrafts(std::optional<ComposeDraft> draft, std::optional<FeedbackInput> input) {
    if (!draft) return;
    if (input) feedback->play(FeedbackMoment::undo, *input);
    if (announce) announce(std::string(ComposerWording::backInDrafts));
    if (draft->thread && revealThread) revealThread(*draft->thread);
    const int cursor = ownTextLength(*draft);
    startSession(std::move(*draft), cursor);
    spawnDraftsReload(*this);
}

void ComposerModel::adoptSend(ComposeSendReceipt receipt) {
    lastSend.set(receipt);
    lastSendStartedAt.set(clock());
    if (onSend) onSend();
    watchUndoWindow(std::move(receipt));
    spawnDraftsReload(*this);
}

// Only a queued answer is taken up: a mail that cannot go now stays where it is in the list.
asio::awaitable<void> ComposerModel::queueNow(std::weak_ptr<ComposerModel> weak, std::shared_ptr<MailComposing> composing,
                                              std::string draftID) {
    const ComposeSendOutcome outcome = co_await composing->send(std::move(draftID));
    const auto* queued = std::get_if<ComposeSendOutcome::Queued>(&outcome.value);
    if (!queued) co_return;
    if (auto model = weak.lock()) model->adoptSend(queued->receipt);
}

void ComposerModel::sendScheduledNow(const ComposeSendStatus& status) {
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, draftID = status.draftID] {
        return queueNow(weak, composing, draftID);
    });
}

void ComposerModel::retrySend(const ComposeSendStatus& status) {
    if (!failedPhase(status)) return;
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, draftID = status.draftID] {
        return queueNow(weak, composing, draftID);
    });
}

void ComposerModel::undoOrReopen(const ComposeSendStatus& status) {
    if (const auto* failed = failedPhase(status)) {
        reopenFailedSend(status, failed->reason);
    } else {
        undoSend(status.id);
    }
}

void ComposerModel::reopenFailedSend(const ComposeSendStatus& status, SendFailureReason reason) {
    Task::spawn(main_, [weak = weak_from_this(), composing = composing, status, reason] {
        return reopenFailed(weak, composing, status, reason);
    });
}

bool ComposerModel::isScheduledLater(const ComposeSendStatus& status, Date now) const {
    const auto sendsAt = scheduledSendsAt(status);
    return status.scheduledFor && sendsAt && *sendsAt > now + kScheduledLaterMargin;
}

ComposerModel::OutgoingLine ComposerModel::outgoingLine(const ComposeSendStatus& status, Date now) const {
    OutgoingLine line{.id = status.id, .kind = OutgoingLine::Kind::sending(), .text = "", .status = status};
    const bool isLastSend = lastSend.get() && lastSend.get()->id == status.id;
    if (isScheduledLater(status, now)) {
        line.kind = OutgoingLine::Kind::scheduled(isLastSend);
        line.text = ComposerWording::scheduledFor(timeWording(*status.scheduledFor));
    } else if (const auto* failed = failedPhase(status)) {
        line.kind = OutgoingLine::Kind::failed();
        line.text = ComposerWording::failure(failed->reason);
    } else if (const auto sendsAt = scheduledSendsAt(status); sendsAt && *sendsAt > now) {
        const Date startedAt = isLastSend ? lastSendStartedAt.get().value_or(now) : now;
        line.kind = OutgoingLine::Kind::undoable(*sendsAt, startedAt);
        const std::int64_t seconds = secondsUntil(*sendsAt, now);
        line.text = status.isReadReceipt ? ComposerWording::sendingReceiptIn(seconds) : ComposerWording::sendingIn(seconds);
    } else if (!composing->canSend()) {
        line.kind = OutgoingLine::Kind::waitingOffline();
        line.text = ComposerWording::waitingAccount;
    } else if (isOffline.get()) {
        line.kind = OutgoingLine::Kind::waitingOffline();
        line.text = ComposerWording::waitingOffline;
    } else {
        line.text = ComposerWording::sending;
    }
    return line;
}

std::optional<ComposerModel::OutgoingLine> ComposerModel::outgoingLineInThread(const std::optional<ThreadID>& thread,
                                                                               Date now) const {
    std::optional<std::string> openID;
    if (session.get()) openID = session.get()->id();
    const auto& listed = outgoing.get();
    const auto last = std::find_if(listed.rbegin(), listed.rend(), [&](const auto& status) {
        return status.thread == thread && status.draftID != openID && !isSentPhase(status);
    });
    if (last == listed.rend()) return std::nullopt;
    return outgoingLine(*last, now);
}

std::optional<ComposerModel::OutgoingLine> ComposerModel::outgoingLineOutside(const std::optional<ThreadID>& thread,
                                                                              Date now) const {
    std::optional<std::string> openID;
    if (session.get()) openID = session.get()->id();
    const ComposeSendStatus* chosen = nullptr;
    const ComposeSendStatus* lastFailed = nullptr;
    for (const auto& status : outgoing.get()) {
        const bool isLastSend = lastSend.get() && lastSend.get()->id == status.id;
        // A mail just scheduled stays in the pill while it can be undone.
        if (isScheduledLater(status, now) && !isLastSend) continue;
        if (status.draftID == openID || isSentPhase(status)) continue;
        if (status.thread && thread && status.thread == thread) continue;
        chosen = &status;
        if (failedPhase(status)) lastFailed = &status;
    }
    if (lastFailed) chosen = lastFailed;
    if (!chosen) return std::nullopt;
    return outgoingLine(*chosen, now);
}

std::vector<ComposeSendStatus> ComposerModel::scheduledSends(Date after) const {
    std::optional<std::string> openID;
    if (session.get()) openID = session.get()->id();
    std::vector<ComposeSendStatus> found;
    for (const auto& status : outgoing.get()) {
        const auto sendsAt = scheduledSendsAt(status);
        if (status.scheduledFor && sendsAt && *sendsAt > after + kScheduledLaterMargin && status.draftID != openID) {
            found.push_back(status);
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& one, const auto& other) { return *one.scheduledFor < *other.scheduledFor; });
    return found;
}

}  // namespace velmo
