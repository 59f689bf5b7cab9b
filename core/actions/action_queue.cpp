#include "core/actions/action_queue.hpp"

#include <asio/co_spawn.hpp>
#include <asio/experimental/deferred.hpp>
#include <asio/experimental/parallel_group.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <set>
#include <tuple>
#include <utility>
#include <variant>

#include "core/actions/action_failure.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/actions/label_action_step.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/actions/unsubscribe.hpp"
#include "core/actions/unsubscribe_transport.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_records.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/clock.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

// The head of every open line of the account, oldest first. A line is a thread; all label
// actions of the account; or a single row that waits for nothing. The first column tells the
// kinds of line apart, so no thread id can fall into the label line or a lone row's line.
// A send waits only for the earlier sends of its thread, which keeps replies in the order they
// were written: a label change before it changes nothing the send carries, so a stalled archive
// never holds a reply back. A thread action after a send still waits for it, so a reply sent and
// then trashed with its thread is trashed too.
constexpr std::string_view kQueueLineHeads = R"sql(
SELECT id, account_id, kind, thread_id, payload, created_at, not_before, attempts, state, wait_ms FROM (
    SELECT *, rowid AS queue_order, ROW_NUMBER() OVER (
        PARTITION BY thread_id IS NULL,
                     COALESCE(thread_id, CASE WHEN kind = 'label' THEN 'labels' ELSE 'action:' || id END)
        ORDER BY created_at, rowid) AS line_place,
    ROW_NUMBER() OVER (
        PARTITION BY thread_id IS NULL, kind = 'send', COALESCE(thread_id, 'action:' || id)
        ORDER BY created_at, rowid) AS send_place
    FROM pending_action
    WHERE account_id = :accountID AND state IN ('queued', 'running')
)
WHERE line_place = 1 OR (kind = 'send' AND send_place = 1)
ORDER BY created_at, queue_order
)sql";

constexpr std::string_view kQueueWaiting = R"sql(
SELECT * FROM pending_action
WHERE account_id = :accountID AND state IN ('queued', 'running') AND not_before IS NOT NULL AND wait_ms IS NOT NULL
)sql";

constexpr std::string_view kQueueRecoverRunning = R"sql(
UPDATE pending_action SET state = 'queued' WHERE account_id = :accountID AND state = 'running'
)sql";

constexpr std::string_view kQueueMarkDone = R"sql(
UPDATE pending_action SET state = 'done', done_at = :now WHERE id = :id
)sql";

// Done rows of every account, an hour after they were done (rows done before that time was kept,
// after their creation).
constexpr std::string_view kQueuePurgeDone = R"sql(
DELETE FROM pending_action WHERE state = 'done' AND coalesce(done_at, created_at) < :before
)sql";

constexpr std::int64_t kQueueDoneRowLifetimeMs = 3'600'000;

const Logger& actionQueueLogger() {
    static const Logger logger("Velmo", "Actions");
    return logger;
}

// Whole milliseconds of a duration, truncated toward zero.
std::int64_t queueMilliseconds(Duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

Timestamp queueTimeAfter(Timestamp now, Duration duration) {
    return Timestamp{now.milliseconds + queueMilliseconds(duration)};
}

std::optional<PendingAction> queueRow(Connection& db, const std::string& actionID) {
    return MailRecords::fetchByKey<PendingAction>(db, {actionID});
}

bool isUnsubscribeAction(const ActionPayload& payload) {
    return std::holds_alternative<MailAction::Unsubscribe>(payload.action.value);
}

// The unsubscribe request itself: a refusal for good is the list's, not the thread's.
asio::awaitable<void> queueRefusedForGood(asio::awaitable<void> request) {
    try {
        co_await std::move(request);
    } catch (const ActionFailure& failure) {
        if (failure.which() == ActionFailure::Case::gone || failure.which() == ActionFailure::Case::permanent) {
            throw ActionQueue::UnsubscribeRefused();
        }
        throw;
    }
}

}  // namespace

// The error's text may quote mail or SQL, so only its type is logged.
void ActionQueue::logDroppedStoreWork(std::string_view work) {
    const std::exception_ptr error = std::current_exception();
    if (isCancellation(error)) {
        actionQueueLogger().debug("Action queue stopped before it could %{public}s", work);
        return;
    }
    actionQueueLogger().error("Action queue could not %{public}s: %{public}s", work, thrownTypeName(error));
}

ActionQueue::Configuration ActionQueue::Configuration::standard() {
    return {.retry = ActionRetryPolicy::standard(), .maxConcurrentThreads = 4, .clock = ActionClock::system()};
}

std::shared_ptr<ActionQueue> ActionQueue::make(const asio::any_io_executor& executor, std::string accountID,
                                               Store store, std::shared_ptr<MailActionProvider> provider,
                                               std::shared_ptr<UnsubscribeTransport> unsubscriber,
                                               ActionLabels labels, SystemLabels systemLabels,
                                               Configuration configuration, DrainedCallback onDrained, Steps steps) {
    return std::shared_ptr<ActionQueue>(new ActionQueue(executor, std::move(accountID), std::move(store),
                                                        std::move(provider), std::move(unsubscriber),
                                                        std::move(labels), std::move(systemLabels),
                                                        std::move(configuration), std::move(onDrained),
                                                        std::move(steps)));
}

ActionQueue::ActionQueue(const asio::any_io_executor& executor, std::string accountID, Store store,
                         std::shared_ptr<MailActionProvider> provider,
                         std::shared_ptr<UnsubscribeTransport> unsubscriber, ActionLabels labels,
                         SystemLabels systemLabels, Configuration configuration, DrainedCallback onDrained,
                         Steps steps)
    : Actor(executor),
      accountID_(std::move(accountID)),
      store_(std::move(store)),
      provider_(std::move(provider)),
      unsubscriber_(std::move(unsubscriber)),
      labels_(std::move(labels)),
      systemLabels_(std::move(systemLabels)),
      configuration_(std::move(configuration)),
      onDrained_(std::move(onDrained)),
      steps_(std::move(steps)),
      waits_(configuration_.clock) {}

std::optional<ActionQueue::Hold> ActionQueue::hold() const {
    std::lock_guard lock(mutex_);
    return hold_;
}

void ActionQueue::start() {
    std::lock_guard lock(mutex_);
    if (loop_) return;
    auto body = [queue = weak_from_this()] { return runWhileAlive(queue); };
    loop_ = Task::spawn(strand(), std::move(body));
}

void ActionQueue::stop() {
    std::optional<Task> loop;
    {
        std::lock_guard lock(mutex_);
        loop = std::exchange(loop_, std::nullopt);
    }
    if (loop) loop->cancel();
}

asio::awaitable<void> ActionQueue::stopAndWait() {
    std::optional<Task> loop;
    {
        std::lock_guard lock(mutex_);
        loop = std::exchange(loop_, std::nullopt);
    }
    if (!loop) co_return;
    loop->cancel();
    co_await loop->joinToTheEnd(WaitErrors::dropped);
}

void ActionQueue::wake() {
    {
        std::lock_guard lock(mutex_);
        wakePending_ = true;
    }
    asio::post(strand(), [queue = weak_from_this()] {
        if (const std::shared_ptr<ActionQueue> strong = queue.lock()) strong->endWakeWait();
    });
}

void ActionQueue::setReachable(bool reachable) {
    {
        std::lock_guard lock(mutex_);
        noRoute_ = !reachable;
        if (!reachable) {
            if (!hold_) hold_ = Hold::offline;
            return;
        }
        if (hold_ == Hold::offline) hold_.reset();
    }
    wake();
}

bool ActionQueue::probes() const {
    std::lock_guard lock(mutex_);
    return hold_ == Hold::offline && !noRoute_;
}

void ActionQueue::resumeAfterReauth() {
    {
        std::lock_guard lock(mutex_);
        if (hold_ == Hold::needsReauth) hold_.reset();
    }
    wake();
}

void ActionQueue::setHold(Hold hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

void ActionQueue::clearOfflineHold() {
    std::lock_guard lock(mutex_);
    if (hold_ == Hold::offline && !noRoute_) hold_.reset();
}

bool ActionQueue::takeWakeSignal() {
    std::lock_guard lock(mutex_);
    return std::exchange(wakePending_, false);
}

struct ActionQueue::WakeWait {
    asio::steady_timer timer;
};

void ActionQueue::endWakeWait() {
    if (wakeWait_ != nullptr) wakeWait_->timer.cancel();
}

std::vector<ActionKind> ActionQueue::untakenKinds() const {
    std::vector<ActionKind> kinds;
    if (!steps_.send) kinds.push_back(ActionKind::send);
    if (!steps_.label) kinds.push_back(ActionKind::label);
    return kinds;
}

asio::awaitable<void> ActionQueue::runWhileAlive(std::weak_ptr<ActionQueue> queue) {
    const std::shared_ptr<ActionQueue> strong = queue.lock();
    if (!strong) co_return;
    co_await strong->run();
}

asio::awaitable<void> ActionQueue::run() {
    std::exception_ptr ended;
    try {
        co_await carryLines();
    } catch (...) {
        // The loop's cancellation or a failure of its own: thrown again once the rows under way
        // are back, since nothing of a stopped queue may reach the server or the store afterwards.
        ended = std::current_exception();
    }
    co_await asio::this_coro::reset_cancellation_state();
    co_await stopRowsUnderWay();
    if (ended) std::rethrow_exception(ended);
}

asio::awaitable<void> ActionQueue::carryLines() {
    co_await recoverInterrupted();
    for (;;) {
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
        if (!hold()) {
            const std::optional<DueBatch> batch = co_await fetchDueBatch(underWay_);
            if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
            if (!batch) {
                co_await waitForWakeOrTimeout(std::nullopt);
                continue;
            }
            if (!batch->rows.empty()) {
                // Started, not awaited: a row that waits for Gmail holds only its own line, and
                // the ones due meanwhile (a send behind a stalled archive) start as they come.
                for (const PendingAction& row : batch->rows) startRow(row.id);
                sentSinceIdle_ = true;
                continue;
            }
            if (!batch->next && underWay_.empty()) co_await callOnDrained();
            // A row that ends wakes the loop, so a line it blocked goes on at once.
            co_await waitForWakeOrTimeout(batch->next);
            continue;
        }
        // Held: a queue that met an unreachable server probes it again after a while; one whose
        // machine has no route waits for setReachable(true), as every request would wait for it;
        // one that needs a new sign-in waits for resumeAfterReauth(). Rows still under way end on
        // their own.
        std::optional<Duration> timeout;
        if (probes()) timeout = configuration_.retry.offlineProbe;
        waitsOutHold_ = true;
        co_await waitForWakeOrTimeout(timeout);
        waitsOutHold_ = false;
        clearOfflineHold();
    }
}

void ActionQueue::startRow(const std::string& actionID) {
    auto body = [queue = shared_from_this(), actionID]() -> asio::awaitable<void> {
        std::exception_ptr failure;
        try {
            co_await queue->execute(actionID);
        } catch (...) {
            // Every row settles its own outcome; only a stopped queue's cancellation gets here,
            // thrown again once the row is off the list.
            failure = std::current_exception();
        }
        queue->underWay_.erase(actionID);
        // A loop waiting out a hold waits for its probe, not for the rows that were under way.
        if (!queue->waitsOutHold_) queue->wake();
        if (failure) std::rethrow_exception(failure);
    };
    underWay_.emplace(actionID, Task::spawn(strand(), std::move(body)));
}

asio::awaitable<void> ActionQueue::stopRowsUnderWay() {
    // Copied: every row takes itself off the list as it ends.
    std::vector<Task> rows;
    for (const auto& [id, task] : underWay_) rows.push_back(task);
    for (const Task& row : rows) row.cancel();
    for (const Task& row : rows) co_await row.joinToTheEnd(WaitErrors::dropped);
}

asio::awaitable<void> ActionQueue::callOnDrained() {
    const bool busy = std::exchange(sentSinceIdle_, false);
    if (!busy || !onDrained_) co_return;
    co_await onDrained_();
}

asio::awaitable<void> ActionQueue::drain() {
    auto body = [this] { return drainOnStrand(true); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> ActionQueue::carryDueNow() {
    auto body = [this] { return drainOnStrand(false); };
    co_await isolated(std::move(body));
}

asio::awaitable<void> ActionQueue::drainOnStrand(bool waitsForLater) {
    co_await recoverInterrupted();
    while (!cancellationArrived(co_await asio::this_coro::cancellation_state) && !hold()) {
        const std::optional<DueBatch> batch = co_await fetchDueBatch(underWay_);
        if (!batch) co_return;
        if (!batch->rows.empty()) {
            co_await executeBatch(batch->rows);
            sentSinceIdle_ = true;
            continue;
        }
        if (!batch->next) {
            co_await callOnDrained();
            co_return;
        }
        if (!waitsForLater) co_return;
        // A nap ends early only when cancelled, which is no failure.
        (void)co_await sleptOut(configuration_.clock.sleep, std::min(longestNap, *batch->next), WaitErrors::dropped);
    }
}

asio::awaitable<void> ActionQueue::recoverInterrupted() {
    // Rows left running by a loop that ended mid-try; each keeps the attempt it was claimed with.
    auto work = [accountID = accountID_](Connection& db) {
        db.execute(kQueueRecoverRunning, {{":accountID", accountID}});
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: those rows stay running and hold only their own lines; the next start or drain
        // puts them back.
        logDroppedStoreWork("put interrupted actions back");
    }
}

ActionQueue::QueueLook ActionQueue::look(Connection& db, std::string_view accountID) {
    return QueueLook{.heads = db.fetchAll(kQueueLineHeads, {{":accountID", accountID}}, PendingAction::fromRow),
                     .waiting = db.fetchAll(kQueueWaiting, {{":accountID", accountID}}, PendingAction::fromRow)};
}

ActionQueue::DueBatch ActionQueue::dueAmong(const std::vector<PendingAction>& heads,
                                            const std::function<Duration(const PendingAction&)>& untilDue,
                                            int maxConcurrent, const std::vector<ActionKind>& untaken,
                                            const std::set<std::string>& busy) {
    DueBatch batch;
    for (const PendingAction& head : heads) {
        const bool taken = std::find(untaken.begin(), untaken.end(), head.kind) == untaken.end();
        // A row being started is still queued in the store until its claim: it blocks its line.
        if (head.state == ActionState::running || !taken || busy.contains(head.id)) continue;
        const Duration left = untilDue(head);
        if (left <= Duration::zero()) {
            if (std::cmp_less(batch.rows.size(), maxConcurrent)) batch.rows.push_back(head);
            continue;
        }
        if (!batch.next || left < *batch.next) batch.next = left;
    }
    return batch;
}

asio::awaitable<std::optional<ActionQueue::DueBatch>> ActionQueue::fetchDueBatch(const UnderWay& underWay) {
    auto work = [accountID = accountID_](Connection& db) { return look(db, accountID); };
    std::optional<QueueLook> seen;
    try {
        seen = co_await store_.read(std::move(work));
    } catch (...) {
        // Safe: nothing changed; the loop reads again at the next wake-up, a drain at its next call.
        logDroppedStoreWork("read the due actions");
        co_return std::nullopt;
    }
    // Read once the rows are here: the waits that follow are measured from this moment.
    const ActionWaits::Moment now = waits_.now();
    waits_.track(seen->waiting, now);
    std::set<std::string> busy;
    for (const auto& entry : underWay) busy.insert(entry.first);
    co_return dueAmong(seen->heads, [this, now](const PendingAction& head) { return waits_.untilDue(head, now); },
                       configuration_.maxConcurrentThreads - static_cast<int>(busy.size()), untakenKinds(), busy);
}

asio::awaitable<void> ActionQueue::executeBatch(const std::vector<PendingAction>& rows) {
    std::vector<Task> children;
    children.reserve(rows.size());
    for (const PendingAction& row : rows) {
        auto body = [queue = shared_from_this(), id = row.id] { return queue->execute(id); };
        children.push_back(Task::spawn(strand(), std::move(body)));
    }
    // Every child ends its row itself; a stopped loop stops its children and waits for their
    // give-backs before it ends.
    bool cancelled = false;
    for (const Task& child : children) {
        bool failed = false;
        try {
            co_await child.join();
        } catch (...) {
            // A child logs and ends its own row; here only whether the loop itself was stopped counts.
            failed = true;
        }
        if (failed && cancellationArrived(co_await asio::this_coro::cancellation_state)) {
            cancelled = true;
            break;
        }
    }
    if (!cancelled) co_return;
    for (const Task& child : children) child.cancel();
    co_await asio::this_coro::reset_cancellation_state();
    for (const Task& child : children) co_await child.joinToTheEnd(WaitErrors::dropped);
    std::rethrow_exception(cancellationError());
}

asio::awaitable<void> ActionQueue::execute(std::string actionID) {
    auto claim = [actionID](Connection& db) -> std::optional<PendingAction> {
        std::optional<PendingAction> row = queueRow(db, actionID);
        if (!row || row->state != ActionState::queued) return std::nullopt;
        row->state = ActionState::running;
        row->attempts += 1;
        MailRecords::update(db, *row);
        return row;
    };
    std::optional<PendingAction> claimed;
    try {
        claimed = co_await store_.write(std::move(claim));
    } catch (...) {
        // The step stops before it starts: the claim rolled back, so the row is still queued with
        // its attempts and the next batch takes it again.
        logDroppedStoreWork("claim an action");
        co_return;
    }
    if (!claimed) co_return;
    switch (claimed->kind) {
    case ActionKind::send:
        co_await executeStep(steps_.send, std::move(*claimed));
        co_return;
    case ActionKind::label:
        co_await executeStep(steps_.label, std::move(*claimed));
        co_return;
    default:
        co_await executeThreadAction(std::move(*claimed));
        co_return;
    }
}

asio::awaitable<void> ActionQueue::executeStep(const Step& step, PendingAction claimed) {
    if (!step) {
        co_await giveBack(std::move(claimed));
        co_return;
    }
    std::exception_ptr error;
    try {
        co_await step(*this, claimed);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    // Awaiting anything in a cancelled coroutine throws at once; the give-back must still run.
    if (isCancellation(error)) co_await asio::this_coro::reset_cancellation_state();
    co_await handleStepError(error, std::move(claimed));
}

asio::awaitable<void> ActionQueue::executeThreadAction(PendingAction claimed) {
    const std::optional<ActionPayload> payload = actionPayload(claimed);
    if (!payload || !claimed.threadID) {
        co_await failUndecodable(std::move(claimed));
        co_return;
    }
    std::exception_ptr error;
    try {
        co_await performThreadAction(*payload, claimed.id, *claimed.threadID, claimed.attempts);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        co_await complete(claimed.id);
        co_return;
    }
    if (isCancellation(error)) {
        co_await asio::this_coro::reset_cancellation_state();
        co_await giveBack(std::move(claimed));
        co_return;
    }
    std::optional<ActionFailure> failure;
    bool refusedUnsubscribe = false;
    try {
        std::rethrow_exception(error);
    } catch (const ActionFailure& actionFailure) {
        failure = actionFailure;
    } catch (const UnsubscribeRefused&) {
        refusedUnsubscribe = true;
    } catch (...) {
        logDroppedFailure(actionQueueLogger(), LogLevel::error, "An action failed on an unexpected error; it will be retried",
                          std::current_exception());
        failure = ActionFailure::retryable();
    }
    if (refusedUnsubscribe) {
        co_await failThreadAction(claimed.id, ActionFailureReason::unsubscribeFailed);
        co_return;
    }
    co_await handleActionFailure(*failure, std::move(claimed), *payload);
}

// Errors that escape a send or label step: cancellation gives the row back (a send keeps its
// attempt), an ActionFailure goes to the kind's handler, anything else counts as retryable.
asio::awaitable<void> ActionQueue::handleStepError(std::exception_ptr error, PendingAction claimed) {
    const bool isSend = claimed.kind == ActionKind::send;
    if (isCancellation(error)) {
        co_await giveBack(std::move(claimed), isSend);
        co_return;
    }
    std::optional<ActionFailure> failure;
    try {
        std::rethrow_exception(error);
    } catch (const ActionFailure& actionFailure) {
        failure = actionFailure;
    } catch (...) {
        logDroppedFailure(actionQueueLogger(), LogLevel::error, "An action failed on an unexpected error; it will be retried",
                          std::current_exception());
        failure = ActionFailure::retryable();
    }
    if (isSend) {
        co_await handleSendFailure(*failure, std::move(claimed));
    } else {
        co_await handleLabelFailure(*failure, std::move(claimed));
    }
}

asio::awaitable<void> ActionQueue::performThreadAction(ActionPayload payload, std::string actionID,
                                                       std::string threadID, int attempt) {
    const ActionContext context{.snoozeLabelID = payload.snoozeLabelID, .inboxLabelIDs = payload.inboxLabelIDs};
    if (isUnsubscribeAction(payload) && payload.requestSent != true && payload.unsubscribe) {
        co_await unsubscribe(*payload.unsubscribe, payload.sender.value_or(""), actionID, attempt);
        co_await markRequestSent(actionID);
    }
    co_await provider_->perform(payload.action, threadID, context);
}

asio::awaitable<void> ActionQueue::unsubscribe(UnsubscribeMethod method, std::string sender, std::string actionID,
                                               int attempt) {
    if (const auto* oneClick = std::get_if<UnsubscribeMethod::OneClick>(&method.value)) {
        co_await queueRefusedForGood(unsubscriber_->unsubscribe(oneClick->url));
        co_return;
    }
    const auto& mail = std::get<UnsubscribeMethod::Mail>(method.value);
    // A mail without a From would be refused or go out nameless; the list never gets it.
    const std::string from(trimWhitespaceAndNewlines(sender));
    if (from.empty()) throw UnsubscribeRefused();
    // Named by the row, so that a later try can ask Gmail whether an earlier one got the mail out
    // before its answer was lost (a broken exchange, a program that ended mid-try), as a send does.
    const std::string messageID = makeMessageID(from, "unsubscribe-" + actionID);
    if (attempt >= 2 && co_await provider_->findSent(messageID)) co_return;
    co_await queueRefusedForGood(provider_->sendRaw(Unsubscribe::mail(from, mail.to, mail.subject, mail.body, messageID)));
}

// Records that the unsubscribe request went out, so that a retry never sends it twice.
asio::awaitable<void> ActionQueue::markRequestSent(std::string actionID) {
    auto work = [actionID](Connection& db) {
        std::optional<PendingAction> row = queueRow(db, actionID);
        if (!row) return;
        std::optional<ActionPayload> payload = actionPayload(*row);
        if (!payload) return;
        payload->requestSent = true;
        row->payload = encodeActionPayloadColumn(*payload);
        MailRecords::update(db, *row);
    };
    co_await store_.write(std::move(work));
}

asio::awaitable<void> ActionQueue::complete(std::string actionID) {
    const Timestamp now = configuration_.clock.now();
    auto work = [actionID, now](Connection& db) {
        db.execute(kQueueMarkDone, {{":id", actionID}, {":now", now.milliseconds}});
        db.execute(kQueuePurgeDone, {{":before", now.milliseconds - kQueueDoneRowLifetimeMs}});
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the row stays running, holding its line until the next start gives it back; that
        // try does again what Gmail already has, which changes nothing there.
        logDroppedStoreWork("mark an action done");
    }
}

// What every kind does with a failure that leaves the row to a later try: retry after the back-off
// while attempts remain, or hold the queue and give the claim back. False for the final outcomes.
asio::awaitable<bool> ActionQueue::retryOrHold(const ActionFailure& failure, const PendingAction& claimed) {
    switch (failure.which()) {
    case ActionFailure::Case::retryable:
        if (claimed.attempts >= configuration_.retry.maxAttempts) co_return false;
        co_await retryLater(claimed, failure.retryAfter());
        co_return true;
    case ActionFailure::Case::offline:
        // A request that went out unanswered keeps its attempt: the next try of a send, or of an
        // unsubscribe mail, then asks Gmail first.
        co_await holdAndGiveBack(Hold::offline, claimed, failure.mayHaveTakenEffect());
        co_return true;
    case ActionFailure::Case::needsReauth:
        co_await holdAndGiveBack(Hold::needsReauth, claimed);
        co_return true;
    case ActionFailure::Case::gone:
    case ActionFailure::Case::permanent:
        co_return false;
    }
    co_return false;
}

asio::awaitable<void> ActionQueue::handleActionFailure(ActionFailure failure, PendingAction claimed,
                                                       ActionPayload payload) {
    const bool settled = co_await retryOrHold(failure, claimed);
    if (settled) co_return;
    switch (failure.which()) {
    case ActionFailure::Case::gone:
        // The target is gone from the server: the row is done and the local change stays.
        co_await complete(claimed.id);
        co_return;
    case ActionFailure::Case::retryable: {
        // A list that never got the request has not let the user go, whatever the thread did.
        const bool requestMissing = isUnsubscribeAction(payload) && payload.requestSent != true;
        const ActionFailureReason reason =
            requestMissing ? ActionFailureReason::unsubscribeFailed : ActionFailureReason::unreachable;
        co_await failThreadAction(claimed.id, reason);
        co_return;
    }
    default:
        co_await failThreadAction(claimed.id, ActionFailureReason::refused);
        co_return;
    }
}

asio::awaitable<void> ActionQueue::handleSendFailure(ActionFailure failure, PendingAction claimed) {
    const bool settled = co_await retryOrHold(failure, claimed);
    if (settled) co_return;
    // A message whose thread is gone is refused too: it was never sent.
    const SendFailureReason reason =
        failure.which() == ActionFailure::Case::retryable ? SendFailureReason::unreachable : SendFailureReason::refused;
    co_await failSend(claimed.id, reason);
}

asio::awaitable<void> ActionQueue::handleLabelFailure(ActionFailure failure, PendingAction claimed) {
    const bool settled = co_await retryOrHold(failure, claimed);
    if (settled) co_return;
    if (failure.which() == ActionFailure::Case::gone) {
        co_await complete(claimed.id);
        co_return;
    }
    const ActionFailureReason reason = failure.which() == ActionFailure::Case::retryable
                                           ? ActionFailureReason::unreachable
                                           : ActionFailureReason::refused;
    co_await failLabelAction(claimed.id, reason);
}

// The hold is set before the row is given back; the loop sees it when the row's end wakes it.
asio::awaitable<void> ActionQueue::holdAndGiveBack(Hold hold, PendingAction claimed, bool keepAttempt) {
    setHold(hold);
    co_await giveBack(std::move(claimed), keepAttempt);
}

asio::awaitable<void> ActionQueue::retryLater(PendingAction claimed, std::optional<Duration> retryAfter) {
    const Duration delay = configuration_.retry.delay(static_cast<int>(std::min<std::int64_t>(claimed.attempts, 1'000)),
                                                      retryAfter);
    const Timestamp retryAt = queueTimeAfter(configuration_.clock.now(), delay);
    auto work = [id = claimed.id, retryAt, delay](Connection& db) {
        std::optional<PendingAction> row = queueRow(db, id);
        if (!row || row->state != ActionState::running) return;
        row->state = ActionState::queued;
        row->notBefore = retryAt;
        row->waitMs = queueMilliseconds(delay);
        MailRecords::update(db, *row);
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the row stays running, holding its line until the next start gives it back for
        // another try, sooner than the back-off would have.
        logDroppedStoreWork("set an action's retry");
    }
}

asio::awaitable<void> ActionQueue::giveBack(PendingAction claimed, bool keepAttempt) {
    auto work = [id = claimed.id, notBefore = claimed.notBefore, keepAttempt](Connection& db) {
        std::optional<PendingAction> row = queueRow(db, id);
        if (!row || row->state != ActionState::running) return;
        row->state = ActionState::queued;
        row->notBefore = notBefore;
        if (!keepAttempt) row->attempts = std::max<std::int64_t>(row->attempts - 1, 0);
        MailRecords::update(db, *row);
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the row stays running, holding its line until the next start gives it back, with
        // the attempt it was claimed with.
        logDroppedStoreWork("give an action back");
    }
}

asio::awaitable<void> ActionQueue::failThreadAction(std::string actionID, ActionFailureReason reason) {
    auto work = [actionID, reason, labels = labels_](Connection& db) {
        std::optional<PendingAction> row = queueRow(db, actionID);
        if (!row) return;
        std::optional<ActionPayload> payload = actionPayload(*row);
        if (!payload) return;
        if (row->threadID) {
            // What a later pending action of the thread sets is left to that action.
            ThreadPatch rollback = payload->inverse;
            for (const PendingAction& other : PendingAction::fetchOpen(db, row->accountID, row->threadID)) {
                if (other.id == row->id) continue;
                const std::optional<ActionPayload> later = actionPayload(other);
                if (later) rollback = rollback.masked(later->forward);
            }
            (void)rollback.apply(db, row->accountID, *row->threadID, labels);
        }
        payload->failure = reason;
        row->payload = encodeActionPayloadColumn(*payload);
        row->state = ActionState::failed;
        row->notBefore = std::nullopt;
        MailRecords::update(db, *row);
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the rollback and the failure are one write, so neither is stored; the row stays
        // running until the next start gives it back for one more try.
        logDroppedStoreWork("record a failed action");
    }
}

asio::awaitable<void> ActionQueue::failLabelAction(std::string actionID, ActionFailureReason reason) {
    // Returns the row when its payload does not decode, for the undecodable path.
    auto work = [actionID, reason, systemLabels = systemLabels_](Connection& db) -> std::optional<PendingAction> {
        std::optional<PendingAction> row = queueRow(db, actionID);
        if (!row) return std::nullopt;
        std::optional<LabelActionPayload> payload = labelPayload(*row);
        if (!payload) return row;
        payload->failure = reason;
        row->payload = encodeLabelActionPayloadColumn(*payload);
        row->state = ActionState::failed;
        row->notBefore = std::nullopt;
        MailRecords::update(db, *row);
        (void)payload->inverse.apply(db, row->accountID, systemLabels);
        // The rollback moves back threads the server has already moved: fetch those again.
        (void)LabelActionStep::forgetCarriedThreads(db, row->accountID, *payload);
        return std::nullopt;
    };
    std::optional<PendingAction> undecodable;
    try {
        undecodable = co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the rollback and the failure are one write, so neither is stored; the row stays
        // running until the next start gives it back for one more try.
        logDroppedStoreWork("record a failed label action");
        co_return;
    }
    if (undecodable) co_await failUndecodable(std::move(*undecodable));
}

asio::awaitable<void> ActionQueue::failSend(std::string actionID, SendFailureReason reason) {
    const Timestamp now = configuration_.clock.now();
    auto work = [actionID, reason, now](Connection& db) { recordSendFailure(db, actionID, reason, now); };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the draft is not back yet and the row stays running until the next start gives
        // it back; that try asks Gmail first, so the mail never leaves twice.
        logDroppedStoreWork("record a failed send");
    }
}

asio::awaitable<void> ActionQueue::failUndecodable(PendingAction claimed) {
    actionQueueLogger().error("Action %{public}s failed: its payload does not decode", rawValue(claimed.kind));
    // Without a payload there is no inverse: nothing is undone locally.
    auto work = [id = claimed.id](Connection& db) {
        std::optional<PendingAction> row = queueRow(db, id);
        if (!row || (row->state != ActionState::queued && row->state != ActionState::running)) return;
        row->state = ActionState::failed;
        row->notBefore = std::nullopt;
        MailRecords::update(db, *row);
    };
    try {
        co_await store_.write(std::move(work));
    } catch (...) {
        // Safe: the row stays running until the next start gives it back, and that try finds
        // the same payload and fails it again.
        logDroppedStoreWork("record an undecodable action");
    }
}

// Ends at the first of a wake-up (one buffered during a batch ends it at once) and the timeout,
// or the longest nap; the loser is cancelled.
asio::awaitable<void> ActionQueue::waitForWakeOrTimeout(std::optional<Duration> timeout) {
    if (takeWakeSignal()) co_return;
    auto signal = [queue = shared_from_this()] { return queue->nextWakeSignal(); };
    if (!timeout) {
        co_await asio::co_spawn(strand(), std::move(signal), asio::use_awaitable);
        co_return;
    }
    const Duration wait = std::clamp(*timeout, Duration::zero(), longestNap);
    auto sleeper = [sleep = configuration_.clock.sleep, wait] { return sleptOut(sleep, wait, WaitErrors::dropped); };
    auto race = asio::experimental::make_parallel_group(
        asio::co_spawn(strand(), std::move(signal), asio::experimental::deferred),
        asio::co_spawn(strand(), std::move(sleeper), asio::experimental::deferred));
    (void)co_await race.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
}

asio::awaitable<void> ActionQueue::nextWakeSignal() {
    for (;;) {
        if (takeWakeSignal()) co_return;
        WakeWait wait{asio::steady_timer(strand(), asio::steady_timer::time_point::max())};
        wakeWait_ = &wait;
        try {
            co_await wait.timer.async_wait(asio::use_awaitable);
        } catch (...) {
            // A wake-up cancels the timer too: the loop below tells it from a stop.
        }
        if (wakeWait_ == &wait) wakeWait_ = nullptr;
        // Cancelled by the race or by a stopped loop: the wait is over either way.
        if (cancellationArrived(co_await asio::this_coro::cancellation_state)) co_return;
    }
}

}  // namespace velmo
