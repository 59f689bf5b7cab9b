#include "core/accounts/mail_action_engine.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "core/actions/action_queue.hpp"
#include "core/actions/label_action_step.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/sending/send_queue.hpp"
#include "core/sending/signature_relay.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

constexpr int kEngineMaxConcurrentThreads = 4;
constexpr std::string_view kEngineAccountIDs = "SELECT id FROM account";

std::vector<std::string> engineStoredAccountIDs(Connection& db) {
    std::vector<std::string> ids;
    db.forEachRow(kEngineAccountIDs, {}, [&ids](const Row& row) { ids.push_back(row.text(0)); });
    return ids;
}

std::optional<Timestamp> engineEarliest(std::optional<Timestamp> first, std::optional<Timestamp> second) {
    if (!first) return second;
    if (!second) return first;
    return second->milliseconds < first->milliseconds ? second : first;
}

}  // namespace

// A clock change that arrives during a round, rather than during a pause, makes the next pause
// end at once: the round may have read the clock before it was set.
class MailActionEngine::WakeNap {
public:
    // Sleeps `pause` through `sleep`, ending early when rung; a cancelled caller ends the sleep too.
    asio::awaitable<void> take(const asio::any_io_executor& executor, Sleep sleep, Duration pause) {
        std::optional<Task> napping;
        {
            std::lock_guard lock(mutex_);
            if (std::exchange(rung_, false)) co_return;
            napping = Task::spawn(executor, [sleep = std::move(sleep), pause] { return sleep(pause); });
            sleeping_ = napping;
        }
        // Its end, its cut (the sleep's cancellation) and the caller's cancellation all end the
        // pause; the loop tells a cancelled caller by its own state.
        co_await napping->join(WaitErrors::dropped);
        napping->cancel();
        std::lock_guard lock(mutex_);
        sleeping_.reset();
        rung_ = false;
    }
    void ring() {
        std::lock_guard lock(mutex_);
        rung_ = true;
        if (sleeping_) sleeping_->cancel();
    }
    // Whether the writes of snoozes and follow-ups ring the nap; false once their watch ended.
    [[nodiscard]] bool watched() const { return watched_.load(); }
    void setWatched(bool watched) { watched_.store(watched); }

private:
    std::mutex mutex_;
    bool rung_ = false;
    std::optional<Task> sleeping_;
    std::atomic<bool> watched_ = false;
};

namespace {

// Rings the nap after every committed write of the tables the wake loop reads, so that a snooze or
// a follow-up written while it sleeps with nothing due is seen at once. Should the watch end
// (the observation failed), the loop goes back to waking every longestWakePause.
template <class Nap>
asio::awaitable<void> ringOnWakeWrites(AsyncStream<std::monostate> changes, std::shared_ptr<Nap> nap) {
    for (;;) {
        std::optional<std::monostate> signal;
        try {
            signal = co_await changes.next();
        } catch (const std::exception&) {
            // The observation failed or the loop was cancelled: either way the watch is over.
            signal.reset();
        }
        if (!signal) break;
        nap->ring();
    }
    nap->setWatched(false);
    nap->ring();
}

}  // namespace

std::shared_ptr<MailActionEngine> MailActionEngine::make(const asio::any_io_executor& executor,
                                                         std::shared_ptr<MailActions> actions,
                                                         std::shared_ptr<MailComposer> composer,
                                                         std::shared_ptr<SignatureRelay> signatures, Store store,
                                                         ActionLabels labels,
                                                         std::optional<MailActionTransport> transport,
                                                         ActionClock clock) {
    return std::shared_ptr<MailActionEngine>(new MailActionEngine(executor, std::move(actions), std::move(composer),
                                                                  std::move(signatures), std::move(store),
                                                                  std::move(labels), std::move(transport),
                                                                  std::move(clock)));
}

MailActionEngine::MailActionEngine(const asio::any_io_executor& executor, std::shared_ptr<MailActions> actions,
                                   std::shared_ptr<MailComposer> composer, std::shared_ptr<SignatureRelay> signatures,
                                   Store store, ActionLabels labels,
                                   std::optional<MailActionTransport> transport, ActionClock clock)
    : Actor(executor),
      actions_(std::move(actions)),
      composer_(std::move(composer)),
      signatures_(std::move(signatures)),
      store_(std::move(store)),
      labels_(std::move(labels)),
      transport_(std::move(transport)),
      clock_(std::move(clock)),
      executor_(executor),
      nap_(std::make_shared<WakeNap>()) {}

MailActionEngine::~MailActionEngine() {
    {
        std::lock_guard lock(wakeMutex_);
        if (wakeTask_) wakeTask_->cancel();
    }
    // ActionQueue::stop() only cancels the queue's loop and never waits, so no task is needed.
    for (const auto& entry : queues_) {
        actions_->detach(entry.first);
        entry.second->stop();
    }
}

asio::awaitable<void> MailActionEngine::start() {
    return isolated([this, keep = weak_from_this().lock()]() -> asio::awaitable<void> {
        if (transport_) {
            std::vector<std::string> ids;
            try {
                ids = co_await store_.read(engineStoredAccountIDs);
            } catch (const std::exception&) {
                // Queues still come later through prepareQueues from the account runtime.
                ids.clear();
            }
            co_await prepareQueuesOnStrand(std::move(ids));
        }
        co_await sweepDraftFiles();
    });
}

asio::awaitable<void> MailActionEngine::sweepDraftFiles() {
    if (composer_) co_await composer_->sweepFiles();
}

void MailActionEngine::startWakeTask() {
    std::lock_guard lock(wakeMutex_);
    if (wakeTask_) return;
    wakeTask_ = Task::spawn(executor_, [actions = actions_, clock = clock_, nap = nap_, executor = executor_] {
        return wakeLoop(actions, clock, nap, executor);
    });
}

void MailActionEngine::wallClockSet() {
    actions_->wakeAll();
    nap_->ring();
}

asio::awaitable<void> MailActionEngine::setOffline(bool offline) {
    return isolated([this, keep = weak_from_this().lock(), offline]() -> asio::awaitable<void> {
        isOffline_ = offline;
        for (const auto& entry : queues_) entry.second->setReachable(!offline);
        co_return;
    });
}

asio::awaitable<std::int64_t> MailActionEngine::sendBeforeRemoval(std::string accountID) {
    // Off the engine's strand: the sends may wait on Gmail while other accounts act.
    const std::shared_ptr<MailActionEngine> keep = shared_from_this();
    std::map<std::string, std::shared_ptr<ActionQueue>> all = co_await queues();
    const auto found = all.find(accountID);
    const std::shared_ptr<ActionQueue> queue = found == all.end() ? nullptr : found->second;
    // Without its loop no row is left running behind the carrying below, and a send the loop was
    // carrying comes back queued, to be asked after on its next try.
    if (queue) co_await queue->stopAndWait();
    std::int64_t left = 0;
    std::exception_ptr failure;
    try {
        const Timestamp now = clock_.now();
        auto release = [accountID, now](Connection& db) { return releaseUndoHolds(db, accountID, now); };
        (void)co_await store_.write(std::move(release));
        if (queue) co_await queue->carryDueNow();
        auto unsent = [accountID](Connection& db) { return unsentSendCount(db, accountID); };
        left = co_await store_.read(std::move(unsent));
    } catch (...) {
        failure = std::current_exception();
    }
    // The account stays while a mail of it has not gone, or when this failed: its queue carries on.
    if (queue && (failure || left > 0)) queue->start();
    if (failure) std::rethrow_exception(failure);
    co_return left;
}

asio::awaitable<void> MailActionEngine::removeAccount(std::string accountID) {
    return isolated([this, keep = weak_from_this().lock(), accountID = std::move(accountID)]() -> asio::awaitable<void> {
        const auto found = queues_.find(accountID);
        if (found == queues_.end()) co_return;
        const std::shared_ptr<ActionQueue> queue = found->second;
        queues_.erase(found);
        actions_->detach(accountID);
        co_await queue->stopAndWait();
    });
}

asio::awaitable<void> MailActionEngine::prepareQueues(std::vector<std::string> accountIDs) {
    return isolated([this, keep = weak_from_this().lock(), accountIDs = std::move(accountIDs)]() mutable -> asio::awaitable<void> {
        co_await prepareQueuesOnStrand(std::move(accountIDs));
    });
}

asio::awaitable<void> MailActionEngine::prepareQueues(std::set<std::string> accountIDs) {
    return prepareQueues(std::vector<std::string>(accountIDs.begin(), accountIDs.end()));
}

asio::awaitable<void> MailActionEngine::prepareQueuesOnStrand(std::vector<std::string> accountIDs) {
    if (!transport_) co_return;
    for (const std::string& accountID : accountIDs) {
        if (queues_.contains(accountID)) continue;
        std::shared_ptr<MailActionProvider> provider = transport_->provider ? transport_->provider(accountID) : nullptr;
        if (!provider) continue;
        // The hook holds the core composer and the transport's hook, never the engine.
        ActionQueue::DrainedCallback drained =
            [composer = composer_, onDrained = transport_->onDrained,
             accountID]() -> asio::awaitable<void> {
            if (composer) co_await composer->sweepFiles();
            if (onDrained) co_await onDrained(accountID);
        };
        ActionQueue::Steps steps{.send = &ActionQueue::performSend, .label = LabelActionStep(store_, provider)};
        std::shared_ptr<ActionQueue> queue =
            ActionQueue::make(executor_, accountID, store_, provider, transport_->unsubscriber, labels_,
                              SystemLabels::gmail(),
                              ActionQueue::Configuration{.retry = transport_->retry,
                                                         .maxConcurrentThreads = kEngineMaxConcurrentThreads,
                                                         .clock = clock_},
                              std::move(drained), std::move(steps));
        queues_.emplace(accountID, queue);
        actions_->attach(queue);
        if (isOffline_) queue->setReachable(false);
        queue->start();
    }
}

asio::awaitable<std::map<std::string, std::shared_ptr<ActionQueue>>> MailActionEngine::queues() {
    return isolated([this, keep = weak_from_this().lock()]() -> asio::awaitable<std::map<std::string, std::shared_ptr<ActionQueue>>> {
        co_return queues_;
    });
}

Duration MailActionEngine::wakePause(std::optional<Timestamp> nextSnooze, std::optional<Timestamp> nextFollowUp,
                                     Timestamp now, int stalledRounds, bool rungOnChange) {
    const std::optional<Timestamp> earliest = engineEarliest(nextSnooze, nextFollowUp);
    if (!earliest) return rungOnChange ? untilRungPause : longestWakePause;
    const Duration distance = std::chrono::milliseconds(earliest->milliseconds - now.milliseconds);
    Duration floor = shortestWakePause;
    for (int round = 0; round < stalledRounds && floor < longestWakePause; ++round) floor *= 2;
    return std::min(longestWakePause, std::max(floor, distance));
}

asio::awaitable<void> MailActionEngine::wakeLoop(std::shared_ptr<MailActions> actions, ActionClock clock,
                                                 std::shared_ptr<WakeNap> nap, asio::any_io_executor executor) {
    // The past due time the last round found still due after acting on it, and how many rounds
    // in a row found it so.
    std::optional<Timestamp> stalledAt;
    int stalledRounds = 0;
    // Watched before the first round reads, so that no write after that read goes unrung.
    auto changes = std::make_shared<AsyncStream<std::monostate>>(actions->store().changes(
        {std::string(SnoozeRecord::tableName), std::string(FollowUpRecord::tableName)}));
    nap->setWatched(true);
    const Task watch = Task::spawn(executor, [changes, nap] { return ringOnWakeWrites(std::move(*changes), nap); });
    // The watch ends with the loop, however the loop ends.
    struct WatchEnd {
        const Task& watch;
        ~WatchEnd() { watch.cancel(); }
    } watchEnd{watch};
    while (!cancellationArrived(co_await asio::this_coro::cancellation_state)) {
        MailActions::WakeTimes next;
        try {
            next = co_await actions->wakeRound();
        } catch (const std::exception&) {
            // Cancellation: the check above ends the loop.
        }
        const Timestamp now = clock.now();
        const std::optional<Timestamp> earliest = engineEarliest(next.nextSnooze, next.nextFollowUp);
        if (earliest && earliest->milliseconds <= now.milliseconds) {
            stalledRounds = stalledAt == earliest ? stalledRounds + 1 : 0;
            stalledAt = earliest;
        } else {
            stalledAt.reset();
            stalledRounds = 0;
        }
        // A kept follow-up may go when its thread is answered or leaves the inbox, which rings
        // nothing: it keeps the loop waking.
        const bool rungOnChange = nap->watched() && !next.anyFollowUp;
        co_await nap->take(executor, clock.sleep,
                           wakePause(next.nextSnooze, next.nextFollowUp, now, stalledRounds, rungOnChange));
    }
}

}  // namespace velmo
