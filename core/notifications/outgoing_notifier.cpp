/*
 * Keeps the desktop's notices about sends and follow-ups in step with the database. The run loop
 * watches both tables, and a change leads through guardedPass to evaluation, which reads a
 * snapshot, has the planner compare it with the desktop, applies the plan and only then marks the
 * notices in the database. Because the mark comes last, a failure on the way repeats a notice
 * instead of losing it. What has been told of is remembered in the rows themselves, not in this
 * object. Clicks and buttons come back through respond.
 */
#include "core/notifications/outgoing_notifier.hpp"

#include <limits>
#include <utility>
#include <variant>

#include "core/actions/mail_actions.hpp"
#include "core/notifications/notification_identifier.hpp"
#include "core/notifications/notification_presenting.hpp"
#include "core/notifications/notification_storage.hpp"
#include "core/notifications/outgoing_notice_planner.hpp"
#include "core/sending/send_limits.hpp"
#include "core/sending/send_payload.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/own_addresses.hpp"
#include "core/store/pending_action.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {

namespace {

const Logger& outgoingNotifyLog() {
    // Built on the first call and shared by the later ones.
    static const Logger logger("Velmo", "Notify");
    return logger;
}

// Strictly later: a mail sent exactly kLateAfterMilliseconds after its time still counts as on
// time, one millisecond more makes it late.
bool outgoingSentLate(Timestamp scheduledFor, Timestamp sentAt) {
    // Compared without the sum overflowing: a payload may come from another device's schedule.
    constexpr std::int64_t late = OutgoingNotifier::kLateAfterMilliseconds;
    // Signed overflow is undefined, so it is ruled out before adding. False is also the exact
    // answer here: the limit would lie above the largest value sentAt can hold.
    if (scheduledFor.milliseconds > std::numeric_limits<std::int64_t>::max() - late) return false;
    return sentAt.milliseconds > scheduledFor.milliseconds + late;
}

// The To recipients of the user's newest message in the thread; none without one.
std::vector<MailAddress> outgoingLatestOwnRecipients(Connection& db, const FollowUpRecord& record,
                                                     const OwnAddresses& own) {
    std::vector<MailAddress> recipients;
    // Each own message overwrites the one before, so the last match wins. This needs the fetch to
    // list the oldest message first: own to Ann, a reply, own to Bo gives Bo.
    for (Message& message : Message::fetchThreadMessages(db, record.accountID, record.threadID)) {
        if (message.from && own.contains(message.from->email)) recipients = std::move(message.to);
    }
    return recipients;
}

// Fills two lists with different rules: standing gets each readable failed send, told of or not,
// while notices gets only what has not been notified yet.
void readOutgoingSends(Connection& db, OutgoingNotifier::Snapshot& snapshot) {
    for (const PendingAction& row : PendingAction::fetchFinishedSends(db)) {
        if (row.kind != ActionKind::send) continue;
        std::optional<SendPayload> payload = decodeSendPayloadColumn(row.payload);
        // A row whose payload can't be decoded adds neither a notice nor a standing identifier, so
        // a delivered failure notice for it is withdrawn in this pass.
        if (!payload) continue;
        std::optional<ThreadRef> thread;
        if (row.threadID) thread = ThreadRef{row.accountID, *row.threadID};
        const bool notified = payload->notified.value_or(false);
        if (row.state == ActionState::failed) {
            // Has to come before the check of notified. A failure already told of still holds, and
            // leaving it out of standing would make the planner withdraw its notice in the next
            // pass.
            snapshot.standing.insert(NotificationIdentifier::sendFailed(row.id));
            if (notified) continue;
            snapshot.notices.push_back({OutgoingNotice::SendFailed{.actionID = row.id,
                                                                   .thread = std::move(thread),
                                                                   .to = std::move(payload->mail.to),
                                                                   .subject = std::move(payload->mail.subject)}});
            continue;
        }
        // Only a scheduled mail that went out is told of; an undo-delay send is the composer's.
        if (row.state != ActionState::done || !payload->scheduledFor || !payload->sentAt || notified) continue;
        // Stays empty for a mail sent on time, which is how the wording tells the two cases apart;
        // when late, it holds the actual time of sending, not the scheduled one.
        std::optional<Timestamp> lateAt;
        if (outgoingSentLate(*payload->scheduledFor, *payload->sentAt)) lateAt = payload->sentAt;
        snapshot.notices.push_back({OutgoingNotice::ScheduledSent{.actionID = row.id,
                                                                  .thread = std::move(thread),
                                                                  .to = std::move(payload->mail.to),
                                                                  .subject = std::move(payload->mail.subject),
                                                                  .lateAt = lateAt}});
    }
}

void readOutgoingFollowUps(Connection& db, OutgoingNotifier::Snapshot& snapshot) {
    // Read once for the whole loop, as the user's addresses are the same for every follow-up.
    const OwnAddresses own = OwnAddresses::read(db);
    for (const FollowUpRecord& record : FollowUpRecord::fired(db)) {
        ThreadRef ref{record.accountID, record.threadID};
        // Entered before the check of notifiedAt, as with failed sends, so that a follow-up notice
        // already shown stays while its record is still fired.
        snapshot.standing.insert(NotificationIdentifier::followUp(ref));
        if (record.notifiedAt) continue;
        std::optional<MailThread> thread = MailThread::fetchOne(db, record.accountID, record.threadID);
        // A thread not found and a thread without a subject both end as an empty string, which the
        // wording shows as "No subject".
        std::string subject = thread && thread->subject ? std::move(*thread->subject) : std::string();
        snapshot.notices.push_back({OutgoingNotice::NoReply{.thread = std::move(ref),
                                                            .to = outgoingLatestOwnRecipients(db, record, own),
                                                            .subject = std::move(subject)}});
    }
}

// Serves sent and failed notices alike, since both are rows of the same table. The row is fetched
// afresh instead of taken from the snapshot, so changes written since then are kept; a row that is
// gone is passed over.
void markOutgoingSend(Connection& db, const std::string& actionID) {
    std::optional<PendingAction> row = MailRecords::fetchByKey<PendingAction>(db, {actionID});
    if (!row || row->kind != ActionKind::send) return;
    std::optional<SendPayload> payload = decodeSendPayloadColumn(row->payload);
    if (!payload) return;
    payload->notified = true;
    // The flag lives inside the encoded payload, not in a column of its own, so the whole payload
    // is written back.
    row->payload = encodeSendPayloadColumn(*payload);
    MailRecords::update(db, *row);
}

void markOutgoingFollowUp(Connection& db, const ThreadRef& ref, Timestamp now) {
    std::optional<FollowUpRecord> record = FollowUpRecord::find(db, ref.accountID, ref.threadID);
    // A follow-up set again since the read waits to fire anew; marked now, it would stay silent
    // when it does.
    if (!record || !record->firedAt) return;
    // From now on readOutgoingFollowUps lists this record as standing but makes no new notice of
    // it.
    record->notifiedAt = now;
    MailRecords::update(db, *record);
}

}  // namespace

OutgoingNotifier::OutgoingNotifier(const asio::any_io_executor& executor, std::shared_ptr<MailActions> actions,
                                   std::shared_ptr<NotificationPresenting> presenter,
                                   std::shared_ptr<NotificationStorage> storage, Calendar calendar)
    : Actor(executor),
      actions_(std::move(actions)),
      presenter_(std::move(presenter)),
      storage_(std::move(storage)),
      calendar_(std::move(calendar)) {}

// Uses nothing but the connection, so evaluation can hand it to the store as a plain function.
// Sends are read before follow-ups, which gives the order the planner keeps for its posts.
OutgoingNotifier::Snapshot OutgoingNotifier::snapshot(Connection& db) {
    Snapshot snapshot;
    readOutgoingSends(db, snapshot);
    readOutgoingFollowUps(db, snapshot);
    return snapshot;
}

// Expects the list a snapshot returned and works for notices that were never posted too. Only
// follow-ups record the time; sends get a plain flag.
void OutgoingNotifier::markNotified(Connection& db, const std::vector<OutgoingNotice>& notices, Timestamp now) {
    for (const OutgoingNotice& notice : notices) {
        if (const auto* sent = std::get_if<OutgoingNotice::ScheduledSent>(&notice.value)) {
            markOutgoingSend(db, sent->actionID);
        } else if (const auto* failed = std::get_if<OutgoingNotice::SendFailed>(&notice.value)) {
            markOutgoingSend(db, failed->actionID);
        } else {
            markOutgoingFollowUp(db, std::get<OutgoingNotice::NoReply>(notice.value).thread, now);
        }
    }
}

// Ends without an error when the change stream ends, when the observation fails or when the task
// is cancelled. It does not start the watch again by itself.
asio::awaitable<void> OutgoingNotifier::run() {
    return isolated([this]() -> asio::awaitable<void> {
        // Watched before the first pass reads, so that nothing committed while it runs is missed.
        AsyncStream<std::monostate> changes =
            actions_->store().changes({std::string(PendingAction::tableName), std::string(FollowUpRecord::tableName)});
        try {
            // Runs before any change is awaited, to catch up with what happened before the watch
            // began.
            co_await guardedPass();
            for (;;) {
                std::optional<std::monostate> signal;
                try {
                    signal = co_await changes.next();
                } catch (...) {
                    // Cancellation must get past this handler to the outer one; any other error is
                    // taken as the end of the stream.
                    if (isCancellation(std::current_exception())) throw;
                    // The observation failed: the stream says so by ending, and so does the watch.
                    co_return;
                }
                if (!signal) co_return;
                // A change can arrive together with a cancellation. Without this check one more
                // pass would start for an owner who has already asked to stop.
                if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) {
                    co_return;
                }
                co_await guardedPass();
            }
        } catch (...) {
            // A cancelled task ends the watch; its owner asked for exactly that.
            if (!isCancellation(std::current_exception())) throw;
        }
    });
}

asio::awaitable<void> OutgoingNotifier::refresh() {
    return isolated([this]() -> asio::awaitable<void> { co_await guardedPass(); });
}

// Runs a pass directly, going round the passes_ that run and refresh share.
asio::awaitable<void> OutgoingNotifier::evaluate() {
    return isolated([this]() -> asio::awaitable<void> { co_await evaluation(); });
}

asio::awaitable<void> OutgoingNotifier::guardedPass() {
    // The single way in for run and refresh, so that passes_ gets to see the passes of both.
    co_await passes_.run([this] { return evaluation(); });
}

asio::awaitable<void> OutgoingNotifier::evaluation() {
    Store store = actions_->store();
    std::optional<Snapshot> read;
    try {
        // Everything the pass needs from the database is taken here at once; the awaits that
        // follow work on this copy, so rows may have changed by the time they are marked.
        read = co_await store.read(&OutgoingNotifier::snapshot);
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        // Nothing was planned from it; the next change or refresh reads again.
        co_return;
    }
    std::set<std::string> delivered = co_await presenter_->deliveredIdentifiers();
    // Loaded anew in each pass, so a changed setting takes effect with the next one.
    NotificationSettings settings = storage_->loadSettings();
    NotificationAuthorization authorization = co_await presenter_->authorization();
    // The notices are copied because marking needs them after the plan is made; the standing set
    // is moved, as nothing reads it again.
    const OutgoingNoticePlanner::Input input{.notices = read->notices,
                                             .standing = std::move(read->standing),
                                             .delivered = std::move(delivered),
                                             .settings = std::move(settings),
                                             .authorization = authorization,
                                             .calendar = calendar_};
    std::vector<NotificationOperation> plan = OutgoingNoticePlanner::plan(input);
    // An empty plan skips only the presenter, not the marking. With the follow-up switch off, one
    // unnotified follow-up gives no operation and still has to be marked below.
    if (!plan.empty()) {
        try {
            co_await presenter_->apply(std::move(plan));
        } catch (...) {
            if (isCancellation(std::current_exception())) throw;
            // By the error's type alone: its text may quote the mail. Nothing is marked, so the
            // next pass offers the same notices.
            outgoingNotifyLog().error("Posting a notification failed: %{public}s",
                                      thrownTypeName(std::current_exception()));
            co_return;
        }
    }
    // This also lets the loop settle. Marking changes the watched tables and so calls for another
    // pass; that pass finds the notices marked, has none left and returns here without writing.
    if (read->notices.empty()) co_return;
    // Taken once, so all follow-ups of this pass get the same time.
    const Timestamp now = actions_->clock().now();
    // Every notice read is consumed, posted or held back by a switch: turning a switch on later
    // does not bring up what happened while it was off.
    auto mark = [&notices = read->notices, now](Connection& db) { markNotified(db, notices, now); };
    try {
        // The lambda refers to read->notices, which lives in this coroutine's frame and so
        // outlasts the awaited write.
        co_await store.write(mark);
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        // Unmarked, the notices come back in the next pass, whose posts replace these.
    }
}

asio::awaitable<std::optional<NotificationNavigation>> OutgoingNotifier::respond(NotificationResponse response,
                                                                                 NotificationTarget target) {
    // Captured by value because respond is no coroutine itself: its parameters are gone once it
    // returns, while the awaitable runs later.
    return isolated([this, response,
                     target = std::move(target)]() -> asio::awaitable<std::optional<NotificationNavigation>> {
        using Navigation = NotificationNavigation;
        // Buttons act and lead nowhere; only opening the notification gives a place to go to.
        if (const auto* pressed = std::get_if<NotificationResponse::Action>(&response.value)) {
            try {
                const auto* failure = std::get_if<NotificationTarget::SendFailure>(&target.value);
                const auto* followUp = std::get_if<NotificationTarget::FollowUp>(&target.value);
                // Button and target have to match. A retry pressed on a follow-up, say, falls
                // through both tests and does nothing.
                if (pressed->action == NotificationAction::retrySend && failure) {
                    (void)co_await actions_->retrySend(failure->actionID, SendLimits::gmail, TimeZone::system());
                } else if (pressed->action == NotificationAction::remindAgain && followUp) {
                    co_await actions_->remindAgain(followUp->ref.accountID, followUp->ref.threadID, calendar_);
                }
            } catch (...) {
                if (isCancellation(std::current_exception())) throw;
                // A send already gone or retried, or a follow-up cleared meanwhile: the button has
                // nothing left to act on, and the database's change is what the notices follow.
            }
            // Reached after success, mismatch and failure alike, so the caller can't tell them
            // apart.
            co_return std::nullopt;
        }
        // A response that is neither a button nor an opening leads nowhere.
        if (!std::holds_alternative<NotificationResponse::Open>(response.value)) co_return std::nullopt;
        // Empty for a sent or failed mail outside any thread; a follow-up always brings its
        // thread.
        std::optional<ThreadRef> thread;
        if (const auto* sent = std::get_if<NotificationTarget::Sent>(&target.value)) {
            thread = sent->thread;
        } else if (const auto* failure = std::get_if<NotificationTarget::SendFailure>(&target.value)) {
            thread = failure->thread;
        } else if (const auto* followUp = std::get_if<NotificationTarget::FollowUp>(&target.value)) {
            thread = followUp->ref;
        } else {
            // A target of another kind isn't handled here, which differs from a known kind without
            // a thread: that one still navigates below.
            co_return std::nullopt;
        }
        // With no thread to show, opening goes to a space without an id instead of being ignored.
        if (!thread) co_return Navigation{Navigation::Space{.id = std::nullopt}};
        // A follow-up on account "x" and thread "t" opens that thread, with reply left false.
        co_return Navigation{Navigation::Thread{.ref = *thread, .reply = false}};
    });
}

}  // namespace velmo
