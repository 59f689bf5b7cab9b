// The mail on its way out: the outgoing list, the last send's undo window, undo and the way back
// into the composer, and the outgoing lines of the composer, the reply area and the main window's
// pill.
#include "ui/composer/composer_outbox.hpp"

#include <algorithm>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/composer/detail/send_phases.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

using detail::failedPhase;
using detail::isSentPhase;
using detail::secondsUntil;

// A mail due sooner than this counts down as if sent now rather than being listed as scheduled.
constexpr std::chrono::seconds kScheduledLaterMargin{15};

// Reads the moment from the phase, which a mail in its undo window has as well as one scheduled
// for later. The status's own `scheduledFor` tells those two apart, so callers that mean a real
// schedule check both.
std::optional<ComposerOutbox::Date> scheduledSendsAt(const ComposeSendStatus& status) {
    if (const auto* waiting = std::get_if<ComposeSendPhase::Scheduled>(&status.phase.value)) return waiting->sendsAt;
    return std::nullopt;
}

// A listed send's account that cannot take mail now: it needs a new sign-in, or its last sync
// step failed (Gmail answering with errors), told so by the sidebar and the notices.
std::optional<AccountSyncState> heldBackState(const std::vector<AccountSummary>& accounts, const std::string& accountID) {
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&accountID](const AccountSummary& account) { return account.id == accountID; });
    // An account that is not in the list counts as able to send, so the line falls through to the
    // later cases.
    if (found == accounts.end()) return std::nullopt;
    if (found->syncState != AccountSyncState::needsReauth && found->syncState != AccountSyncState::error) {
        return std::nullopt;
    }
    return found->syncState;
}

// Lists of different lengths differ, and otherwise phases are compared position by position. A
// change in a subject or a send time outside the phase does not count as a difference.
bool samePhases(const std::vector<ComposeSendStatus>& before, const std::vector<ComposeSendStatus>& after) {
    return std::equal(before.begin(), before.end(), after.begin(), after.end(),
                      [](const auto& one, const auto& other) { return one.phase == other.phase; });
}

asio::awaitable<void> runScheduledUndoHold(std::weak_ptr<ComposerOutbox> weak, ComposerOptions::Wait wait,
                                           ComposerOutbox::Date deadline, std::string receiptID) {
    co_await wait(deadline);
    // The wait also returns normally when the task is cancelled, so this check is what keeps a
    // cancelled hold from clearing the last send.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto outbox = weak.lock();
    // Another send may have become the last one during the wait; the ID check leaves that one its
    // undo.
    if (outbox && outbox->lastSend.get() && outbox->lastSend.get()->id == receiptID) {
        outbox->lastSend.set(std::nullopt);
        outbox->lastSendStartedAt.set(std::nullopt);
    }
}

}  // namespace

ComposerOutbox::ComposerOutbox(ComposerOutboxHost& host, Fields fields) : host_(host), fields_(fields) {}

// The pointer shares the owner's reference count but points at the outbox, which has no count of
// its own. Locking it keeps the whole owner alive, and once the owner is gone it locks to null.
// Tasks hold this instead of `this`.
std::weak_ptr<ComposerOutbox> ComposerOutbox::weakSelf() {
    return std::shared_ptr<ComposerOutbox>(owner_.lock(), this);
}

std::optional<std::string> ComposerOutbox::openDraftID() const {
    std::optional<std::string> openID;
    if (fields_.session.get()) openID = fields_.session.get()->id();
    return openID;
}

// Takes in a new list from the back end. The order matters: phases are compared while the old list
// is still stored, countdown anchors are pruned before the new list is moved away, and the
// announced send is followed last, when the list is in place and the host has settled the open
// draft's send.
void ComposerOutbox::applyStatuses(std::vector<ComposeSendStatus> statuses) {
    if (!samePhases(outgoing.get(), statuses)) host_.reloadDrafts();
    // The first half of the key is the send's ID. Anchors go when their send leaves the list, so
    // the map does not grow with every mail sent.
    std::erase_if(countdownStarts_, [&statuses](const auto& entry) {
        return std::none_of(statuses.begin(), statuses.end(),
                            [&entry](const auto& status) { return status.id == entry.first.first; });
    });
    outgoing.set(std::move(statuses));
    if (fields_.session.get() && !outgoing.get().empty()) {
        const std::string& openID = fields_.session.get()->id();
        const auto& listed = outgoing.get();
        // Searched from the back, so when a draft has several sends listed, the last one decides
        // what the open composer shows.
        const auto last = std::find_if(listed.rbegin(), listed.rend(),
                                       [&openID](const auto& status) { return status.draftID == openID; });
        if (last != listed.rend()) host_.settleOpenSend(*last);
    }
    followAnnouncedSend();
}

// Remembers the text as well as the send, so that later list updates can tell a new line from one
// already spoken.
void ComposerOutbox::announceCountdown(const ComposeSendReceipt& receipt, std::string text) {
    announcedSend_ = AnnouncedSend{.id = receipt.id, .text = text};
    if (fields_.announce) fields_.announce(std::move(text));
}

// Speaks the progress of the one send whose countdown was announced. It runs on each list update
// and when a window ends, so it has to stay quiet when nothing new can be said. For example, a
// mail that begins to wait for the network is announced once, further lists with the same wording
// say nothing, and the sent or failed phase is spoken last and ends the following.
void ComposerOutbox::followAnnouncedSend() {
    if (!announcedSend_) return;
    const auto& listed = outgoing.get();
    const auto found = std::find_if(listed.begin(), listed.end(),
                                    [this](const auto& status) { return status.id == announcedSend_->id; });
    // Not listed yet: the back end has only just queued it.
    if (found == listed.end()) return;
    const bool ends = isSentPhase(*found) || failedPhase(*found);
    // The open composer speaks for its own send.
    if (openDraftID() == found->draftID) {
        // The end is not spoken here, but the send is still forgotten; otherwise it would be
        // announced late, after the composer has closed.
        if (ends) announcedSend_.reset();
        return;
    }
    std::string text;
    if (isSentPhase(*found)) {
        text = ComposerWording::sent;
    } else if (const auto* failed = failedPhase(*found)) {
        text = ComposerWording::failure(failed->reason);
    } else {
        const OutgoingLine line = outgoingLine(*found, fields_.clock());
        // The countdown itself was announced at its start.
        if (std::holds_alternative<OutgoingLine::Kind::Undoable>(line.kind.value)) return;
        text = line.text;
    }
    if (ends) {
        // A final phase is spoken even if its wording equals the last one, and forgetting the send
        // keeps it from being spoken again with the next list.
        announcedSend_.reset();
    } else if (text == announcedSend_->text) {
        return;
    } else {
        announcedSend_->text = text;
    }
    if (fields_.announce) fields_.announce(std::move(text));
}

// Follows one send in two waits: first to the end of its undo window, then for `sendPatience`
// more. After the first, undo is withdrawn and the state turns to sending; after the second, a
// composer still showing that draft closes and leaves the rest to the outgoing line.
asio::awaitable<void> ComposerOutbox::runUndoWindow(std::weak_ptr<ComposerOutbox> weak, ComposerOptions::Wait wait,
                                                    ComposeSendReceipt receipt) {
    co_await wait(receipt.sendsAt);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    Date deadline;
    {
        // The strong reference lives just in this block. Held across the next wait, it would keep
        // the owner alive for as long as the task sleeps.
        auto outbox = weak.lock();
        if (!outbox) co_return;
        if (outbox->lastSend.get() && outbox->lastSend.get()->id == receipt.id) {
            outbox->lastSend.set(std::nullopt);
            outbox->lastSendStartedAt.set(std::nullopt);
        }
        const auto* waiting = std::get_if<ComposerSendState::Undoable>(&outbox->fields_.sendState.get().value);
        // The state changes only if it still waits on this receipt, so the window of one send
        // cannot end the countdown of another.
        if (waiting && waiting->receipt.id == receipt.id) outbox->fields_.sendState.set(ComposerSendState::sending());
        // Counted from when the window really ended and not from `sendsAt`. With the default 1.5
        // seconds, a task that wakes at 10:00:10 waits until 10:00:11.5.
        deadline = outbox->fields_.clock() + outbox->fields_.sendPatience;
        outbox->followAnnouncedSend();
    }
    co_await wait(deadline);
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    auto outbox = weak.lock();
    // Any other state means the send was settled or taken back meanwhile, and the composer is left
    // as it is.
    if (!outbox || !std::holds_alternative<ComposerSendState::Sending>(outbox->fields_.sendState.get().value)) {
        co_return;
    }
    // The back end has not said it is sent yet; the outgoing line follows it from here.
    auto& session = outbox->fields_.session;
    if (session.get() && session.get()->id() == receipt.draftID) {
        // The session is emptied before the announced send is followed, because following stays
        // silent while the send's draft is open.
        session.set(std::nullopt);
        outbox->fields_.sendState.set(ComposerSendState::idle());
        outbox->followAnnouncedSend();
    }
}

void ComposerOutbox::watchUndoWindow(ComposeSendReceipt receipt) {
    // There is one task for both kinds of window, so a new send ends the wait for the previous
    // one.
    if (windowTask) windowTask->cancel();
    windowTask = Task::spawn(fields_.mainExecutor,
                             [weak = weakSelf(), wait = fields_.wait, receipt = std::move(receipt)] {
                                 // The lambda is not a coroutine itself; it calls one that takes
                                 // its parameters by value. They are copied into the coroutine's
                                 // frame, so the coroutine does not depend on the lambda's
                                 // captures.
                                 return runUndoWindow(weak, wait, receipt);
                             });
}

// A scheduled mail may leave days from now, so its undo offer runs for `undoWindow` from the
// present and not until the send time. When it ends, just the last send is cleared; the composer's
// state is not touched.
void ComposerOutbox::holdScheduledUndo(ComposeSendReceipt receipt) {
    if (windowTask) windowTask->cancel();
    windowTask = Task::spawn(fields_.mainExecutor, [weak = weakSelf(), wait = fields_.wait,
                                                    deadline = fields_.clock() + fields_.undoWindow,
                                                    receiptID = std::move(receipt.id)] {
        return runScheduledUndoHold(weak, wait, deadline, receiptID);
    });
}

// A queued receipt becomes the last send, which the undo command takes back.
asio::awaitable<void> ComposerOutbox::queueReadReceipt(std::weak_ptr<ComposerOutbox> weak,
                                                      std::shared_ptr<MailComposing> composing, ThreadID thread,
                                                      std::string messageID) {
    const std::optional<ComposeSendReceipt> receipt =
        co_await composing->sendReadReceipt(std::move(messageID), std::move(thread));
    auto outbox = weak.lock();
    // The back end may decline to queue a receipt, and the owner may have gone during the call;
    // either way nothing is changed or announced.
    if (!receipt || !outbox) co_return;
    const Fields& fields = outbox->fields_;
    const auto now = fields.clock();
    // The last send is stored before `onSend` runs, so a listener already finds it there.
    outbox->lastSend.set(receipt);
    outbox->lastSendStartedAt.set(now);
    if (fields.onSend) fields.onSend();
    // Whole seconds rounded up; under one second says 0.
    const Duration left = receipt->sendsAt - now;
    std::int64_t seconds = 0;
    if (left >= std::chrono::seconds(1)) seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    outbox->announceCountdown(*receipt, ComposerWording::sendingReceiptIn(seconds));
    outbox->watchUndoWindow(*receipt);
}

void ComposerOutbox::sendReadReceipt(ThreadID thread, std::string messageID) {
    Task::spawn(fields_.mainExecutor, [weak = weakSelf(), composing = fields_.composing, thread = std::move(thread),
                                       messageID = std::move(messageID)] {
        return queueReadReceipt(weak, composing, thread, messageID);
    });
}

void ComposerOutbox::undoSend() {
    if (const auto* waiting = std::get_if<ComposerSendState::Undoable>(&fields_.sendState.get().value)) {
        const std::string id = waiting->receipt.id;
        undoSend(id);
    }
}

asio::awaitable<void> ComposerOutbox::takeSendBack(std::weak_ptr<ComposerOutbox> weak,
                                                   std::shared_ptr<MailComposing> composing, std::string sendID,
                                                   bool wasScheduled, FeedbackInput input) {
    // The result can be empty. It is handed on to the host all the same, which has to deal with
    // having no draft to return to.
    std::optional<ComposeDraft> back = co_await composing->undoSend(std::move(sendID));
    // A mail taken back from its schedule is a plain draft again, and stored so before it shows.
    if (back && wasScheduled && back->scheduledFor) {
        back->scheduledFor.reset();
        const ComposeDraft unscheduled = *back;
        co_await composing->save(unscheduled);
    }
    if (auto outbox = weak.lock()) outbox->host_.returnToDrafts(std::move(back), input);
}

void ComposerOutbox::undoSend(const std::string& id) {
    if (windowTask) windowTask->cancel();
    if (announcedSend_ && announcedSend_->id == id) announcedSend_.reset();
    bool wasScheduled = false;
    if (lastSend.get() && lastSend.get()->id == id) {
        // Read before the last send is cleared just below, as the receipt is the place where this
        // call learns of the schedule.
        wasScheduled = lastSend.get()->scheduledFor.has_value();
        lastSend.set(std::nullopt);
        lastSendStartedAt.set(std::nullopt);
    }
    // Taken now and not in the task: by the time the back end answers, a different input may be
    // the current one.
    const FeedbackInput input = fields_.feedback->currentInput();
    Task::spawn(fields_.mainExecutor, [weak = weakSelf(), composing = fields_.composing, id, wasScheduled, input] {
        return takeSendBack(weak, composing, id, wasScheduled, input);
    });
}

void ComposerOutbox::undoLastSend() {
    if (lastSend.get()) {
        // The ID is copied because `undoSend` takes a reference and clears the last send, which
        // would destroy the string while it is still in use.
        const std::string id = lastSend.get()->id;
        undoSend(id);
    }
}

bool ComposerOutbox::canUndoSend() const noexcept { return lastSend.get().has_value(); }

// The window task may still be waiting. It compares receipt IDs when it wakes, finds no last send
// and has nothing to clear there.
void ComposerOutbox::clearLastSend() {
    lastSend.set(std::nullopt);
    lastSendStartedAt.set(std::nullopt);
}

// Takes up a queued mail as the last send, with its undo window. The receipt is copied into the
// property first and moved into the task afterwards. The drafts are reloaded because queueing the
// mail can change which ones are listed.
void ComposerOutbox::adoptSend(ComposeSendReceipt receipt) {
    lastSend.set(receipt);
    lastSendStartedAt.set(fields_.clock());
    if (fields_.onSend) fields_.onSend();
    watchUndoWindow(std::move(receipt));
    host_.reloadDrafts();
}

// Only a queued answer is taken up: a mail that cannot go now stays where it is in the list.
asio::awaitable<void> ComposerOutbox::queueNow(std::weak_ptr<ComposerOutbox> weak,
                                               std::shared_ptr<MailComposing> composing, std::string draftID) {
    const ComposeSendOutcome outcome = co_await composing->send(std::move(draftID));
    const auto* queued = std::get_if<ComposeSendOutcome::Queued>(&outcome.value);
    if (!queued) co_return;
    if (auto outbox = weak.lock()) outbox->adoptSend(queued->receipt);
}

void ComposerOutbox::sendScheduledNow(const ComposeSendStatus& status) {
    Task::spawn(fields_.mainExecutor, [weak = weakSelf(), composing = fields_.composing, draftID = status.draftID] {
        return queueNow(weak, composing, draftID);
    });
}

void ComposerOutbox::retrySend(const ComposeSendStatus& status) {
    // Without this check, a status that is not failed would hand a mail already under way to the
    // back end a second time.
    if (!failedPhase(status)) return;
    Task::spawn(fields_.mainExecutor, [weak = weakSelf(), composing = fields_.composing, draftID = status.draftID] {
        return queueNow(weak, composing, draftID);
    });
}

void ComposerOutbox::undoOrReopen(const ComposeSendStatus& status) {
    if (const auto* failed = failedPhase(status)) {
        reopenFailedSend(status, failed->reason);
    } else {
        undoSend(status.id);
    }
}

asio::awaitable<void> ComposerOutbox::reopenFailed(std::weak_ptr<ComposerOutbox> weak,
                                                   std::shared_ptr<MailComposing> composing, ComposeSendStatus status,
                                                   SendFailureReason reason) {
    // The failure is dismissed before the drafts are read, so the list reflects the dismissal. The
    // status is a copy, since the caller's may be gone by the time these calls return.
    co_await composing->dismissFailure(status.id);
    const std::vector<ComposeDraft> stored = co_await composing->drafts();
    auto outbox = weak.lock();
    if (!outbox) co_return;
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&status](const auto& draft) { return draft.id == status.draftID; });
    std::optional<ComposeDraft> draft;
    if (found != stored.end()) draft = *found;
    outbox->host_.returnToDrafts(std::move(draft), std::nullopt);
    const auto& session = outbox->fields_.session.get();
    // Set after the host has returned to the draft, and only if that draft is really the open one;
    // the reason must not appear above a different mail.
    if (session && session->id() == status.draftID) outbox->fields_.sendFailure.set(ComposerWording::failure(reason));
}

void ComposerOutbox::reopenFailedSend(const ComposeSendStatus& status, SendFailureReason reason) {
    Task::spawn(fields_.mainExecutor, [weak = weakSelf(), composing = fields_.composing, status, reason] {
        return reopenFailed(weak, composing, status, reason);
    });
}

// Both the schedule and the waiting phase are required, and the margin is exclusive. At 10:00:00 a
// mail due at 10:00:15 still counts down, while one due at 10:00:16 is listed as scheduled.
bool ComposerOutbox::isScheduledLater(const ComposeSendStatus& status, Date now) const {
    const auto sendsAt = scheduledSendsAt(status);
    return status.scheduledFor && sendsAt && *sendsAt > now + kScheduledLaterMargin;
}

// Builds the line shown for a send; the first case that fits wins: scheduled for later, failed,
// counting down, account unable to send, offline, last sync failed, sending. A failure thus shows
// even when offline, and a countdown runs on even when the account needs a new sign-in.
ComposerOutbox::OutgoingLine ComposerOutbox::outgoingLine(const ComposeSendStatus& status, Date now) const {
    OutgoingLine line{.id = status.id, .kind = OutgoingLine::Kind::sending(), .text = "", .status = status};
    const bool isLastSend = lastSend.get() && lastSend.get()->id == status.id;
    if (isScheduledLater(status, now)) {
        line.kind = OutgoingLine::Kind::scheduled(isLastSend);
        line.text = ComposerWording::scheduledFor(host_.timeWording(*status.scheduledFor));
    } else if (const auto* failed = failedPhase(status)) {
        line.kind = OutgoingLine::Kind::failed();
        line.text = ComposerWording::failure(failed->reason);
    } else if (const auto sendsAt = scheduledSendsAt(status);
               sendsAt && *sendsAt > countdownNow({status.id, *sendsAt}, now)) {
        const Date counted = countdownNow({status.id, *sendsAt}, now);
        // The last send keeps its true start, so its progress covers the whole window. For another
        // send the start is unknown, and the present moment stands in for it.
        const Date startedAt = isLastSend ? lastSendStartedAt.get().value_or(counted) : counted;
        line.kind = OutgoingLine::Kind::undoable(*sendsAt, startedAt);
        const std::int64_t seconds = secondsUntil(*sendsAt, counted);
        line.text = status.isReadReceipt ? ComposerWording::sendingReceiptIn(seconds) : ComposerWording::sendingIn(seconds);
    } else if (const auto held = heldBackState(fields_.accounts.get(), status.accountID);
               !fields_.composing->canSend() || held == AccountSyncState::needsReauth) {
        line.kind = OutgoingLine::Kind::waitingOffline();
        line.text = ComposerWording::waitingAccount;
    } else if (fields_.isOffline.get()) {
        line.kind = OutgoingLine::Kind::waitingOffline();
        line.text = ComposerWording::waitingOffline;
    } else if (held) {
        // Only a failed sync step can get here, since an account needing a sign-in was caught
        // above. Being offline is reported ahead of it.
        line.kind = OutgoingLine::Kind::waitingOffline();
        line.text = ComposerWording::waitingAccount;
    } else {
        line.text = ComposerWording::sending;
    }
    return line;
}

// An empty thread matches the sends that belong to no thread. The open draft's send is left out,
// and the last one listed wins even if an earlier one failed.
std::optional<ComposerOutbox::OutgoingLine> ComposerOutbox::outgoingLineInThread(const std::optional<ThreadID>& thread,
                                                                                 Date now) const {
    const std::optional<std::string> openID = openDraftID();
    const auto& listed = outgoing.get();
    const auto last = std::find_if(listed.rbegin(), listed.rend(), [&](const auto& status) {
        return status.thread == thread && status.draftID != openID && !isSentPhase(status);
    });
    if (last == listed.rend()) return std::nullopt;
    return outgoingLine(*last, now);
}

std::optional<ComposerOutbox::OutgoingLine> ComposerOutbox::outgoingLineOutside(const std::optional<ThreadID>& thread,
                                                                                Date now) const {
    const std::optional<std::string> openID = openDraftID();
    const ComposeSendStatus* chosen = nullptr;
    const ComposeSendStatus* lastFailed = nullptr;
    for (const auto& status : outgoing.get()) {
        const bool isLastSend = lastSend.get() && lastSend.get()->id == status.id;
        // A mail just scheduled stays in the pill while it can be undone.
        if (isScheduledLater(status, now) && !isLastSend) continue;
        if (status.draftID == openID || isSentPhase(status)) continue;
        // Both threads must be present to count as the same, so a new mail without a thread is
        // still shown when no thread is open.
        if (status.thread && thread && status.thread == thread) continue;
        chosen = &status;
        if (failedPhase(status)) lastFailed = &status;
    }
    // A failure outranks mails listed after it: with a failed mail followed by one being sent, the
    // failed one is shown.
    if (lastFailed) chosen = lastFailed;
    if (!chosen) return std::nullopt;
    return outgoingLine(*chosen, now);
}

// Gives the time a countdown should use. The first call for a key ties the wall time to the
// uptime; later calls go on from there by uptime and ignore `wallNow`. If the anchor is 10:00:00
// and four seconds of uptime pass, the result is 10:00:04 even if the system's clock was set to
// 11:00 meanwhile. The send time is part of the key, so a changed one starts a new anchor.
ComposerOutbox::Date ComposerOutbox::countdownNow(const CountdownKey& key, Date wallNow) const {
    auto found = countdownStarts_.find(key);
    if (found == countdownStarts_.end()) {
        found = countdownStarts_.emplace(key, AnchoredWallTime{wallNow, fields_.uptime()}).first;
    }
    return found->second.at(fields_.uptime());
}

// The clock may outlive the outbox, so it holds it weakly and falls back to the wall clock. It
// shares the anchor used for the line's text, which keeps a ticking display and the text on the
// same second.
Clock ComposerOutbox::countdownClock(const OutgoingLine& line) {
    const auto* undoable = std::get_if<OutgoingLine::Kind::Undoable>(&line.kind.value);
    if (!undoable) return fields_.clock;
    return [weak = weakSelf(), key = CountdownKey{line.id, undoable->sendsAt}, wall = fields_.clock] {
        const auto held = weak.lock();
        return held ? held->countdownNow(key, wall()) : wall();
    };
}

// Failed and scheduled mails count as unsent too, as does the send of the open draft.
bool ComposerOutbox::hasUnsent() const {
    const auto& listed = outgoing.get();
    return std::any_of(listed.begin(), listed.end(), [](const auto& status) { return !isSentPhase(status); });
}

std::vector<ComposeSendStatus> ComposerOutbox::scheduledSends(Date after) const {
    const std::optional<std::string> openID = openDraftID();
    std::vector<ComposeSendStatus> found;
    for (const auto& status : outgoing.get()) {
        const auto sendsAt = scheduledSendsAt(status);
        if (status.scheduledFor && sendsAt && *sendsAt > after + kScheduledLaterMargin && status.draftID != openID) {
            found.push_back(status);
        }
    }
    // Sends set for the same moment keep the order of the outgoing list. The comparison can
    // dereference `scheduledFor` because the loop above took only statuses that have it.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& one, const auto& other) { return *one.scheduledFor < *other.scheduledFor; });
    return found;
}

}  // namespace velmo
