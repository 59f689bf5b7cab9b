/*
 * Carries out what the user does with mail: thread and label actions, snoozes, sends and their
 * undo. Each change follows one path: read the clock, write through the store, then wake the
 * queues of the accounts concerned, so that a queue finds the new rows when it looks. Queues live
 * in a map by account ID under lock_; the rows themselves live in pending_action, which the
 * listing and observing methods read back. Scheduled sends are also published as a whole list, and
 * adopt takes such a list in and brings the adopted rows in line with it.
 */
#include "core/actions/mail_actions.hpp"

#include <algorithm>
#include <utility>

#include "core/actions/action_payload.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/label_action_planner.hpp"
#include "core/actions/local_action_write.hpp"
#include "core/actions/thread_action_undo.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_payload.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/account.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/snooze_record.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {
namespace {

// The rowid breaks ties, so rows created in the same millisecond keep a fixed order. A caller that
// wants a single state passes it twice.
constexpr const char* kMailActionsRowsInStates =
    "SELECT * FROM pending_action WHERE state IN (:first, :second) ORDER BY created_at, rowid";
// Ordered by the time a send may start, not by when it was created: one created later but due
// sooner comes first.
constexpr const char* kMailActionsQueuedSends =
    "SELECT * FROM pending_action WHERE kind = 'send' AND state = 'queued' ORDER BY not_before, rowid";
// Starts at zero attempts and queued, which is what mailActionsScheduledSends and
// mailActionsReconcile require of a row before they consider it.
constexpr const char* kMailActionsInsertSend =
    "INSERT INTO pending_action (id, account_id, kind, thread_id, payload, created_at, not_before, attempts, state) "
    "VALUES (:id, :account, 'send', :thread, :payload, :created, :notBefore, 0, 'queued')";
constexpr const char* kMailActionsRowExists = "SELECT 1 FROM pending_action WHERE id = :id";
constexpr const char* kMailActionsDeleteRow = "DELETE FROM pending_action WHERE id = :id";
// Sets both places that hold the time in one statement, so the payload and not_before cannot drift
// apart.
constexpr const char* kMailActionsMoveRow =
    "UPDATE pending_action SET payload = :payload, not_before = :notBefore WHERE id = :id";

// The thread-action rows in either state, oldest first, with their decoded payloads; send and
// label rows, rows without a thread and payloads that do not read are left out.
template <class Make>
auto mailActionsThreadRows(Connection& db, ActionState first, ActionState second, Make make) {
    // The element type is whatever make returns, so one loop serves both failed and unfinished
    // actions. make gets the payload as a mutable reference and may move out of it, since the
    // payload is dropped after the call.
    std::vector<decltype(make(std::declval<const PendingAction&>(), std::declval<ActionPayload&>()))> listed;
    const std::vector<PendingAction> rows = MailRecords::fetchAll<PendingAction>(
        db, kMailActionsRowsInStates, {{":first", rawValue(first)}, {":second", rawValue(second)}});
    for (const PendingAction& row : rows) {
        // Both makers dereference row.threadID unchecked and rely on this test for it.
        if (row.kind == ActionKind::send || row.kind == ActionKind::label || !row.threadID) continue;
        std::optional<ActionPayload> payload = actionPayload(row);
        if (!payload) continue;
        listed.push_back(make(row, *payload));
    }
    return listed;
}

std::vector<FailedAction> mailActionsFailed(Connection& db) {
    // One state is wanted, so it fills both places of the query's IN list.
    return mailActionsThreadRows(db, ActionState::failed, ActionState::failed,
                                 [](const PendingAction& row, ActionPayload& payload) {
                                     // A failed row whose payload records no reason is reported as
                                     // unreachable, so the reason is never absent for the caller.
                                     return FailedAction{
                                         .id = row.id,
                                         .target = {row.accountID, *row.threadID},
                                         .action = std::move(payload.action),
                                         .reason = payload.failure.value_or(ActionFailureReason::unreachable),
                                         .attempts = row.attempts,
                                     };
                                 });
}

std::vector<UnfinishedAction> mailActionsUnfinished(Connection& db) {
    // Running rows count as unfinished too; isRunning tells the two states apart in the result.
    return mailActionsThreadRows(db, ActionState::queued, ActionState::running,
                                 [](const PendingAction& row, ActionPayload& payload) {
                                     return UnfinishedAction{
                                         .id = row.id,
                                         .target = {row.accountID, *row.threadID},
                                         .action = std::move(payload.action),
                                         .createdAt = row.createdAt,
                                         .isRunning = row.state == ActionState::running,
                                     };
                                 });
}

std::vector<ScheduledSend> mailActionsScheduledSends(Connection& db) {
    std::vector<ScheduledSend> sends;
    for (const PendingAction& row : MailRecords::fetchAll<PendingAction>(db, kMailActionsQueuedSends)) {
        // Once a send has been tried, its outcome may be in doubt, so it no longer counts as
        // merely scheduled.
        if (row.attempts != 0) continue;
        std::optional<SendPayload> payload = decodeSendPayloadColumn(row.payload);
        // Leaves out sends that merely wait out the undo delay and have no scheduled time, and
        // sends with attachments, which therefore never reach the published schedule.
        if (!payload || !payload->scheduledFor || !payload->mail.attachments.empty()) continue;
        // The entry names its account by email address, because adoptOne looks the owner up by
        // email and then fills in the account ID of its own store. A row whose account is gone
        // cannot be named this way and is skipped.
        const std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {row.accountID});
        if (!account) continue;
        const Timestamp scheduledFor = *payload->scheduledFor;
        sends.push_back(ScheduledSend{.id = row.id,
                                      .accountEmail = account->email,
                                      .threadID = row.threadID,
                                      .scheduledFor = scheduledFor,
                                      .payload = std::move(*payload)});
    }
    return sends;
}

// Makes the untried adopted sends follow the published list, keyed by id.
std::int64_t mailActionsReconcile(Connection& db, const std::map<std::string, ScheduledSend>& published) {
    // Counts deleted rows; a send that merely moves to another time does not add to it.
    std::int64_t withdrawn = 0;
    for (const PendingAction& row : MailRecords::fetchAll<PendingAction>(db, kMailActionsQueuedSends)) {
        // A send that has been attempted is left alone, even when the list no longer holds it.
        if (row.attempts != 0) continue;
        std::optional<SendPayload> payload = decodeSendPayloadColumn(row.payload);
        // Sends made here are not marked as adopted. Without this test, each of them that is
        // missing from the list would be deleted.
        if (!payload || payload->adopted != true) continue;
        const auto entry = published.find(row.id);
        if (entry == published.end()) {
            db.execute(kMailActionsDeleteRow, {{":id", row.id}});
            ++withdrawn;
            continue;
        }
        const Timestamp wanted = entry->second.scheduledFor;
        // Skips the write when the time already agrees, as it does for a row adopted a moment ago.
        // If the row says 5000 and the list 8000, both scheduledFor and not_before become 8000.
        if (row.notBefore == wanted) continue;
        payload->scheduledFor = wanted;
        db.execute(kMailActionsMoveRow, {{":payload", encodeSendPayloadColumn(*payload)},
                                         {":notBefore", wanted.milliseconds},
                                         {":id", row.id}});
    }
    return withdrawn;
}

}  // namespace

// The two durations differ in use: undoWindow goes to thread and label actions, undoSendDelay to
// sends and read receipts. schedule must not be null, because publishSchedule calls through it
// directly.
MailActions::MailActions(Store store, ActionLabels labels, ActionClock clock, std::chrono::milliseconds undoWindow,
                         std::chrono::milliseconds undoSendDelay, std::shared_ptr<ScheduleSyncing> schedule,
                         SystemLabels systemLabels, DraftFiles draftFiles)
    : store_(std::move(store)),
      labels_(std::move(labels)),
      clock_(std::move(clock)),
      undoWindow_(undoWindow),
      undoSendDelay_(undoSendDelay),
      schedule_(std::move(schedule)),
      systemLabels_(std::move(systemLabels)),
      draftFiles_(std::move(draftFiles)) {}

MailActions::~MailActions() = default;

void MailActions::attach(std::shared_ptr<ActionQueue> queue) {
    if (!queue) return;
    // Read before the pointer is moved from, and before the lock is taken, so no call into the
    // queue happens while the map is locked.
    const std::string accountID = queue->accountID();
    std::lock_guard guard(lock_);
    // A second queue for the same account replaces the first.
    queues_[accountID] = std::move(queue);
}

// Drops the map's share of the queue. A caller that got the pointer from queue(), or a wake in
// progress, keeps its queue alive until done. An unknown account is no error.
void MailActions::detach(const std::string& accountID) {
    std::lock_guard guard(lock_);
    queues_.erase(accountID);
}

// Returns a shared pointer by value, so the result stays valid after a detach; null means that no
// queue is attached for the account.
std::shared_ptr<ActionQueue> MailActions::queue(const std::string& accountID) const {
    std::lock_guard guard(lock_);
    const auto found = queues_.find(accountID);
    return found == queues_.end() ? nullptr : found->second;
}

void MailActions::wake(const std::set<std::string>& accounts) const {
    wake(std::vector<std::string>(accounts.begin(), accounts.end()));
}

void MailActions::wake(const std::vector<std::string>& accountIDs) const {
    std::vector<std::shared_ptr<ActionQueue>> woken;
    {
        std::lock_guard guard(lock_);
        // An account without a queue is passed over; what was written for it stays in the
        // database. An ID listed twice would be woken twice, which is why most callers hand over a
        // set.
        for (const std::string& accountID : accountIDs) {
            const auto found = queues_.find(accountID);
            if (found != queues_.end()) woken.push_back(found->second);
        }
    }
    // Outside the lock: a wake-up never waits on the map, and the map never waits on a queue.
    for (const std::shared_ptr<ActionQueue>& queue : woken) queue->wake();
}

// Copies the pointers under the lock and wakes them after releasing it, for the same reason as
// wake.
void MailActions::wakeAll() const {
    std::vector<std::shared_ptr<ActionQueue>> woken;
    {
        std::lock_guard guard(lock_);
        for (const auto& entry : queues_) woken.push_back(entry.second);
    }
    for (const std::shared_ptr<ActionQueue>& queue : woken) queue->wake();
}

asio::awaitable<ActionReceipt> MailActions::perform(MailAction action, std::vector<ThreadRef> targets) {
    const Timestamp now = clock_.now();
    // The lambda may capture by reference, because the coroutine's frame holds these values and
    // stays suspended until the write has finished. The UUID is drawn inside the call, one for the
    // whole action and not one per thread.
    ActionReceipt receipt = co_await store_.write([&](Connection& db) {
        return LocalActionWrite::writeAction(db, action, targets, labels_, now, undoWindow_, randomUpperCaseUUID());
    });
    // Accounts come from the receipt's entries and not from the targets, so an account for which
    // nothing was recorded is not woken. Entries for a1, a1 and a2 give two wake-ups.
    std::set<std::string> accounts;
    for (const ActionReceipt::Entry& entry : receipt.entries) accounts.insert(entry.target.accountID);
    wake(accounts);
    co_return receipt;
}

asio::awaitable<ActionReceipt> MailActions::perform(MailAction action, std::string accountID,
                                                    std::vector<std::string> threadIDs) {
    std::vector<ThreadRef> targets;
    targets.reserve(threadIDs.size());
    // The account ID is copied for each target, while each thread ID is moved out of the
    // parameter, which is not used again.
    for (std::string& threadID : threadIDs) targets.push_back(ThreadRef{accountID, std::move(threadID)});
    co_return co_await perform(std::move(action), std::move(targets));
}

asio::awaitable<void> MailActions::undo(ActionReceipt receipt) {
    const Timestamp now = clock_.now();
    // The undo itself reports which accounts it changed; undoWindow_ goes along with the time so
    // that it can be held against the receipt.
    const std::set<std::string> accounts = co_await store_.write([&](Connection& db) {
        return ThreadActionUndo::undoReceipt(db, receipt, labels_, now, undoWindow_);
    });
    wake(accounts);
}

asio::awaitable<LabelReceipt> MailActions::renameLabel(std::string accountID, std::string labelID, std::string name) {
    const Timestamp now = clock_.now();
    LabelReceipt receipt = co_await store_.write([&](Connection& db) {
        return LabelActionPlanner::rename(db, accountID, labelID, name, systemLabels_, now, undoWindow_);
    });
    // The set type is spelled out because a bare braced list would fit both overloads of wake and
    // not compile.
    wake(std::set<std::string>{accountID});
    co_return receipt;
}

asio::awaitable<LabelReceipt> MailActions::mergeLabel(std::string accountID, std::string from, std::string into,
                                                      bool deleteAfter) {
    const Timestamp now = clock_.now();
    // The merge and the optional deletion of the source label are planned in a single write, with
    // deleteAfter passed through, so callers need no second call to deleteLabel.
    LabelReceipt receipt = co_await store_.write([&](Connection& db) {
        return LabelActionPlanner::merge(db, accountID, from, into, deleteAfter, systemLabels_, now, undoWindow_);
    });
    wake(std::set<std::string>{accountID});
    co_return receipt;
}

asio::awaitable<LabelReceipt> MailActions::deleteLabel(std::string accountID, std::string labelID) {
    const Timestamp now = clock_.now();
    LabelReceipt receipt = co_await store_.write([&](Connection& db) {
        return LabelActionPlanner::deleteLabel(db, accountID, labelID, systemLabels_, now, undoWindow_);
    });
    wake(std::set<std::string>{accountID});
    co_return receipt;
}

asio::awaitable<void> MailActions::undoLabelAction(LabelReceipt receipt) {
    // Unlike undo for threads, this passes no undo window to the planner, just the current time.
    const Timestamp now = clock_.now();
    const std::set<std::string> accounts = co_await store_.write(
        [&](Connection& db) { return LabelActionPlanner::undo(db, receipt, systemLabels_, now); });
    wake(accounts);
}

asio::awaitable<std::vector<LabelActionFailure>> MailActions::labelActionFailures() {
    co_return co_await store_.read(LabelActionPlanner::failures);
}

// Uses the same reader as labelActionFailures, so the stream and the single read agree in content
// and order. The observed table is pending_action, where the failures are kept.
AsyncStream<std::vector<LabelActionFailure>> MailActions::labelActionFailureUpdates() const {
    return store_.observe<std::vector<LabelActionFailure>>({std::string(PendingAction::tableName)},
                                                           LabelActionPlanner::failures);
}

asio::awaitable<void> MailActions::dismissLabelFailures(std::vector<std::string> actionIDs) {
    // No queue is woken here or in dismiss, because clearing away failures gives a queue nothing
    // new to do.
    co_await store_.write([&](Connection& db) { LabelActionPlanner::dismissFailures(db, actionIDs); });
}

asio::awaitable<std::vector<FailedAction>> MailActions::failedActions() {
    co_return co_await store_.read(mailActionsFailed);
}

AsyncStream<std::vector<FailedAction>> MailActions::observeFailedActions() const {
    return store_.observe<std::vector<FailedAction>>({std::string(PendingAction::tableName)}, mailActionsFailed);
}

asio::awaitable<std::vector<UnfinishedAction>> MailActions::unfinishedActions() {
    co_return co_await store_.read(mailActionsUnfinished);
}

AsyncStream<std::vector<UnfinishedAction>> MailActions::observeUnfinishedActions() const {
    return store_.observe<std::vector<UnfinishedAction>>({std::string(PendingAction::tableName)},
                                                         mailActionsUnfinished);
}

asio::awaitable<void> MailActions::retry(std::vector<std::string> actionIDs) {
    const Timestamp now = clock_.now();
    // Puts the failed rows back in the queue first and wakes the accounts afterwards; a queue
    // woken earlier could look before the rows are there.
    const std::set<std::string> accounts = co_await store_.write(
        [&](Connection& db) { return ThreadActionUndo::requeueFailed(db, actionIDs, labels_, now); });
    wake(accounts);
}

asio::awaitable<void> MailActions::dismiss(std::vector<std::string> actionIDs) {
    co_await store_.write([&](Connection& db) { (void)ThreadActionUndo::dismissFailed(db, actionIDs); });
}

asio::awaitable<std::vector<ThreadRef>> MailActions::wakeDueSnoozes() {
    const Timestamp now = clock_.now();
    // Captures now by value, so the lambda stands on its own and the whole query uses one moment
    // as its limit.
    const auto readDue = [now](Connection& db) { return SnoozeRecord::due(db, now); };
    co_return co_await releaseSnoozes(co_await store_.read(readDue));
}

// Unsnoozes the threads through perform, like an action of the user, so each gets its queue rows
// and wake-up. With nothing due it returns at once and writes nothing.
asio::awaitable<std::vector<ThreadRef>> MailActions::releaseSnoozes(std::vector<SnoozeRecord> due) {
    if (due.empty()) co_return std::vector<ThreadRef>{};
    std::vector<ThreadRef> targets;
    targets.reserve(due.size());
    for (const SnoozeRecord& snooze : due) targets.push_back(ThreadRef{snooze.accountID, snooze.threadID});
    const MailAction unsnooze{MailAction::Unsnooze{}};
    const ActionReceipt receipt = co_await perform(unsnooze, std::move(targets));
    // A skipped thread may keep its snooze record, and that record would still be due at the next
    // wakeDueSnoozes and come back each time. Deleting it ends the loop.
    if (!receipt.skipped.empty()) {
        co_await store_.write([&](Connection& db) {
            for (const ThreadRef& skipped : receipt.skipped) {
                if (SnoozeRecord::fetch(db, skipped.accountID, skipped.threadID)) {
                    (void)MailRecords::deleteByKey<SnoozeRecord>(db, {skipped.accountID, skipped.threadID});
                }
            }
        });
    }
    // Reports the threads on the receipt, not the full list of due snoozes.
    co_return receipt.targets();
}

asio::awaitable<std::optional<Timestamp>> MailActions::nextSnoozeWake() {
    co_return co_await store_.read([](Connection& db) { return SnoozeRecord::nextWakeAt(db); });
}

asio::awaitable<SendReceipt> MailActions::queueDraft(std::string draftID, std::optional<Timestamp> at,
                                                     SendLimits limits, TimeZone timeZone) {
    const Timestamp now = clock_.now();
    SendReceipt receipt = co_await store_.write([&](Connection& db) {
        // Both the undo delay and the optional time go to queueSend; an absent time stands for an
        // ordinary send, as in send below.
        return queueSend(db, draftID, now, undoSendDelay_, limits, timeZone, std::nullopt, at);
    });
    wake(std::vector<std::string>{receipt.accountID});
    co_return receipt;
}

asio::awaitable<SendReceipt> MailActions::send(std::string draftID, SendLimits limits, TimeZone timeZone) {
    co_return co_await queueDraft(std::move(draftID), std::nullopt, limits, timeZone);
}

asio::awaitable<SendReceipt> MailActions::schedule(std::string draftID, Timestamp at, SendLimits limits,
                                                   TimeZone timeZone) {
    // The row must be stored before publishing, because publishSchedule reads the list back from
    // the database and would otherwise miss this send.
    SendReceipt receipt = co_await queueDraft(std::move(draftID), at, limits, timeZone);
    co_await publishSchedule();
    co_return receipt;
}

asio::awaitable<SendReceipt> MailActions::retrySend(std::string actionID, SendLimits limits, TimeZone timeZone) {
    const std::optional<SendPayload> payload =
        co_await store_.read([&](Connection& db) { return failedSendPayload(db, actionID); });
    // No failed payload under this ID means there is nothing to retry, and the caller gets
    // alreadySent.
    if (!payload) throw SendError::alreadySent();
    // Starts from the draft again and does not revive the old row, so the limits and time zone of
    // this call apply. The retried send gets no scheduled time, even if the failed one had one.
    co_return co_await send(payload->draft.id, limits, timeZone);
}

asio::awaitable<Draft> MailActions::undoSend(std::string actionID) {
    const Timestamp now = clock_.now();
    Draft draft = co_await store_.write([&](Connection& db) { return cancelQueuedSend(db, actionID, now); });
    // A draft that comes back with sendAt was a scheduled send, so the published list still holds
    // it and must be replaced. An ordinary send leaves the list as it was.
    if (draft.sendAt) co_await publishSchedule();
    co_return draft;
}

asio::awaitable<Draft> MailActions::undoSend(SendReceipt receipt) { co_return co_await undoSend(std::move(receipt.id)); }

asio::awaitable<SendReceipt> MailActions::sendReadReceipt(std::string accountID, std::string messageID) {
    const Timestamp now = clock_.now();
    // Takes the same undo delay as a send, which leaves undoReadReceipt time to withdraw the row.
    SendReceipt receipt = co_await store_.write(
        [&](Connection& db) { return queueReadReceipt(db, accountID, messageID, now, undoSendDelay_); });
    wake(std::vector<std::string>{receipt.accountID});
    co_return receipt;
}

asio::awaitable<bool> MailActions::undoReadReceipt(std::string actionID) {
    co_return co_await store_.write([&](Connection& db) { return withdrawReadReceipt(db, actionID); });
}

asio::awaitable<std::int64_t> MailActions::dismissFailedSend(std::string actionID) {
    co_return co_await store_.write([&](Connection& db) { return deleteFailedSend(db, actionID); });
}

asio::awaitable<std::vector<QueuedMail>> MailActions::queuedMail() {
    co_return co_await store_.read([](Connection& db) { return listOutbox(db); });
}

AsyncStream<std::vector<QueuedMail>> MailActions::observeQueuedMail() const {
    return store_.observe<std::vector<QueuedMail>>({std::string(PendingAction::tableName)},
                                                   [](Connection& db) { return listOutbox(db); });
}

asio::awaitable<std::vector<ScheduledSend>> MailActions::scheduledSends() {
    co_return co_await store_.read(mailActionsScheduledSends);
}

asio::awaitable<void> MailActions::publishSchedule() {
    // Optional because it is filled inside the try. The catch returns, so a value is present by
    // the time it is dereferenced.
    std::optional<std::vector<ScheduledSend>> sends;
    try {
        sends = co_await store_.read(mailActionsScheduledSends);
    } catch (const std::exception&) {
        // The schedule gets the whole list again at its next change.
        co_return;
    }
    // Outside the try on purpose of effect: a failure to publish reaches the caller, while a
    // failure to read the list does not.
    co_await schedule_->publish(std::move(*sends));
}

// Checks both lists of paths, the mail's and the draft's, as they are stored separately and could
// differ. A payload without attachments passes, since all_of is true for an empty range.
bool MailActions::attachmentsInDraftFolders(const SendPayload& payload) const {
    const auto inside = [this](const std::string& path) { return draftFiles_.contains(path); };
    return std::all_of(payload.mail.attachments.begin(), payload.mail.attachments.end(),
                       [&](const OutgoingAttachment& attachment) { return inside(attachment.path); }) &&
           std::all_of(payload.draft.attachments.begin(), payload.draft.attachments.end(), inside);
}

// Takes the send by reference, so the caller must keep it alive until the coroutine ends; both
// adopt overloads hold it in their own frame while they wait.
asio::awaitable<std::optional<std::string>> MailActions::adoptOne(const ScheduledSend& send) {
    if (!attachmentsInDraftFolders(send.payload)) co_return std::nullopt;
    const Timestamp now = clock_.now();
    std::optional<std::string> account = co_await store_.write([&](Connection& db) -> std::optional<std::string> {
        // A row with this ID in any state blocks adoption, so taking in the same list twice
        // inserts nothing the second time. The check shares one write with the insert.
        if (db.fetchInt64(kMailActionsRowExists, {{":id", send.id}})) return std::nullopt;
        const std::optional<Account> owner = Account::fetchOne(db, send.accountEmail);
        if (!owner) return std::nullopt;
        SendPayload payload = send.payload;
        // Replaces the account ID that came with the payload by the one this store uses for that
        // email address.
        payload.draft.accountID = owner->id;
        // The mark lets mailActionsReconcile move or delete the row later; without it the send
        // would count as one made here.
        payload.adopted = true;
        // Keeps the published ID, by which later lists find the row again. Adopted at 1000 and
        // scheduled for 5000, it gets created_at 1000 and not_before 5000.
        db.execute(kMailActionsInsertSend, {{":id", send.id},
                                            {":account", owner->id},
                                            {":thread", send.threadID},
                                            {":payload", encodeSendPayloadColumn(payload)},
                                            {":created", now.milliseconds},
                                            {":notBefore", send.scheduledFor.milliseconds}});
        return owner->id;
    });
    if (account) wake(std::vector<std::string>{*account});
    co_return account;
}

// Takes in one send and reconciles nothing, so other adopted sends stay even though they are not
// mentioned.
asio::awaitable<bool> MailActions::adopt(ScheduledSend send) {
    const std::optional<std::string> account = co_await adoptOne(send);
    co_return account.has_value();
}

asio::awaitable<MailActions::Adoption> MailActions::adopt(std::vector<ScheduledSend> published) {
    Adoption counts;
    // Inserts new sends first, one write each, and reconciles afterwards. The list counts as
    // complete: an empty one adopts nothing and withdraws the adopted sends that are still queued
    // and untried.
    for (const ScheduledSend& send : published) {
        if (co_await adoptOne(send)) ++counts.adopted;
    }
    std::map<std::string, ScheduledSend> byID;
    // This matches the loop above, where the first of two entries with one ID is inserted and the
    // second finds the row present. If the last one won here, the new row would at once be moved
    // to the other time.
    for (const ScheduledSend& send : published) byID.emplace(send.id, send);  // the first entry wins
    counts.withdrawn = co_await store_.write([&](Connection& db) { return mailActionsReconcile(db, byID); });
    co_return counts;
}

asio::awaitable<std::vector<QueuedMail>> MailActions::scheduledMail() {
    std::vector<QueuedMail> outbox = co_await queuedMail();
    std::erase_if(outbox, [](const QueuedMail& mail) { return !mail.isWaitingForItsTime(); });
    // Read once for the whole sort; a clock that moved between comparisons could give the sort a
    // contradictory order.
    const Timestamp now = clock_.now();
    // A mail without a scheduled time sorts as if due now. The stable sort keeps mails with equal
    // times in the order of the outbox.
    std::stable_sort(outbox.begin(), outbox.end(), [now](const QueuedMail& a, const QueuedMail& b) {
        return a.scheduledFor.value_or(now) < b.scheduledFor.value_or(now);
    });
    co_return outbox;
}

}  // namespace velmo
