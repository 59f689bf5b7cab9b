#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/actions/action_failure_reason.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/actions/action_waits.hpp"
#include "core/actions/unsubscribe_method.hpp"
#include "core/sending/send_failure_reason.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class ActionFailure;
class Connection;
class MailActionProvider;
class UnsubscribeTransport;
struct ActionPayload;

// One account's worker that carries its pending_action rows to the server: due rows oldest first,
// one per ordering line (a thread, the account's label actions, or a lone row; a send waits only
// for the earlier sends of its thread) and at most
// `maxConcurrentThreads` at once; retries with back-off, holds while offline or while the account
// needs a new sign-in, and rolls the local change back on a final refusal. Made only as a
// shared_ptr. The synchronous operations may be called from any thread and never wait; the work
// runs on the queue's strand. It reports nothing to callers: failures end as failed rows.
class ActionQueue : public Actor, public std::enable_shared_from_this<ActionQueue> {
public:
    enum class Hold {
        // The server is unreachable: probed again after the retry policy's offlineProbe, or, while
        // setReachable(false) says the machine has no route, held until setReachable(true).
        offline,
        needsReauth,  // the credentials were rejected; lifted only by resumeAfterReauth()
    };

    struct Configuration {
        ActionRetryPolicy retry{};
        int maxConcurrentThreads = 4;
        ActionClock clock{};

        // What every queue of the application runs with: the standard retry policy, 4 rows at
        // once, the system clock.
        [[nodiscard]] static Configuration standard();
    };

    // The list refused an unsubscribe request for good.
    class UnsubscribeRefused : public std::runtime_error {
    public:
        UnsubscribeRefused() : std::runtime_error("the list refused the unsubscribe request") {}
    };

    // The steps that carry a claimed send or label action; the account runtime plugs them in. A
    // step ends every outcome itself (complete, a failure handler, a give-back); an error it lets
    // escape is handled as a failure of its kind. Rows of a kind without a step are not taken: they
    // keep their line waiting.
    using Step = std::function<asio::awaitable<void>(ActionQueue&, PendingAction)>;
    struct Steps {
        Step send;
        Step label;
    };

    // The rows to execute now and how long until the first line's head that is not due yet is.
    struct DueBatch {
        std::vector<PendingAction> rows{};
        std::optional<Duration> next{};

        bool operator==(const DueBatch&) const = default;
    };

    // What the due fetch reads in one transaction: the head of every open line of the account in
    // creation order (and each thread's first open send), and every open row of the account with a
    // wait of its own (ActionWaits).
    struct QueueLook {
        std::vector<PendingAction> heads{};
        std::vector<PendingAction> waiting{};
    };

    using DrainedCallback = std::function<asio::awaitable<void>()>;

    [[nodiscard]] static std::shared_ptr<ActionQueue> make(const asio::any_io_executor& executor, std::string accountID,
                                                           Store store, std::shared_ptr<MailActionProvider> provider,
                                                           std::shared_ptr<UnsubscribeTransport> unsubscriber,
                                                           ActionLabels labels, SystemLabels systemLabels,
                                                           Configuration configuration,
                                                           DrainedCallback onDrained = {}, Steps steps = {});

    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }
    // Absent while the queue may run.
    [[nodiscard]] std::optional<Hold> hold() const;

    // The longest the loop naps before it reads the clock again, however far the next due time
    // is. A time of day (a scheduled send) is wall time, but the standard clock naps on
    // CLOCK_BOOTTIME, which counts a suspend and never follows a change of the system's time: set
    // forward, a due action would otherwise wait out the rest of a nap sized on the old time.
    static constexpr Duration longestNap = std::chrono::seconds(15);

    // Starts the loop unless it runs. The loop keeps the queue alive until stop().
    void start();
    // Cancels the loop; rows it was carrying go back to queued.
    void stop();
    // Stops as stop() does and returns once the loop has ended, its rows given back: nothing of
    // it reaches the server or the store afterwards (a drain() under way is its caller's).
    [[nodiscard]] asio::awaitable<void> stopAndWait();
    // One wake-up; wake-ups that arrive while the loop is busy fold into one.
    void wake();
    // Connectivity changed: online lifts an offline hold and wakes the loop; offline holds a
    // running queue until online, with no probe meanwhile. A needsReauth hold stays either way.
    void setReachable(bool reachable);
    // The account has credentials again: lifts a needsReauth hold and wakes the loop.
    void resumeAfterReauth();

    // Executes due rows until nothing is pending, the queue holds, or the caller is cancelled; for
    // callers that must wait until the queue is idle.
    [[nodiscard]] asio::awaitable<void> drain();
    // Executes the rows due now until none is, the queue holds, or the caller is cancelled; rows
    // due later (a retry's back-off, a send set for later) are left to the loop.
    [[nodiscard]] asio::awaitable<void> carryDueNow();

    // The step of a thread action, on its `attempt`-th try; throws what the provider or the
    // unsubscribe request throws, and UnsubscribeRefused when the list refused the request for
    // good. An unsubscribe mail is sent on a later try only when Gmail does not know it yet.
    [[nodiscard]] asio::awaitable<void> performThreadAction(ActionPayload payload, std::string actionID,
                                                            std::string threadID, int attempt);

    // The send step, the one the account runtime plugs into Steps::send. Every try after the first,
    // and every scheduled send, asks the provider whether the message already went out; then the
    // message is built, sent and recorded as sent. Ends every outcome itself and throws nothing.
    [[nodiscard]] asio::awaitable<void> performSend(PendingAction claimed);

    // Outcomes of a claimed row, for the steps. Each is one write transaction, runs on the queue's
    // strand, and swallows store errors.
    [[nodiscard]] asio::awaitable<void> complete(std::string actionID);
    [[nodiscard]] asio::awaitable<void> handleActionFailure(ActionFailure failure, PendingAction claimed,
                                                            ActionPayload payload);
    [[nodiscard]] asio::awaitable<void> handleSendFailure(ActionFailure failure, PendingAction claimed);
    [[nodiscard]] asio::awaitable<void> handleLabelFailure(ActionFailure failure, PendingAction claimed);
    [[nodiscard]] asio::awaitable<void> failThreadAction(std::string actionID, ActionFailureReason reason);
    [[nodiscard]] asio::awaitable<void> failLabelAction(std::string actionID, ActionFailureReason reason);
    [[nodiscard]] asio::awaitable<void> failSend(std::string actionID, SendFailureReason reason);
    [[nodiscard]] asio::awaitable<void> failUndecodable(PendingAction claimed);
    // Puts a running row back to queued with the not_before it had when claimed; the claim's attempt
    // is returned unless `keepAttempt` (a cancelled send, a request that went out unanswered).
    [[nodiscard]] asio::awaitable<void> giveBack(PendingAction claimed, bool keepAttempt = false);

    // The due fetch's read, in the caller's transaction.
    [[nodiscard]] static QueueLook look(Connection& db, std::string_view accountID);
    // The batch of those heads: running heads block their line; heads `untilDue` finds due fill
    // the batch up to `maxConcurrent`. Kinds in `untaken`, and the rows in `busy` (being carried
    // already), are treated like running heads.
    [[nodiscard]] static DueBatch dueAmong(const std::vector<PendingAction>& heads,
                                           const std::function<Duration(const PendingAction&)>& untilDue,
                                           int maxConcurrent, const std::vector<ActionKind>& untaken = {},
                                           const std::set<std::string>& busy = {});

private:
    ActionQueue(const asio::any_io_executor& executor, std::string accountID, Store store,
                std::shared_ptr<MailActionProvider> provider, std::shared_ptr<UnsubscribeTransport> unsubscriber,
                ActionLabels labels, SystemLabels systemLabels, Configuration configuration,
                DrainedCallback onDrained, Steps steps);

    static asio::awaitable<void> runWhileAlive(std::weak_ptr<ActionQueue> queue);
    // Inside a catch block: logs the store work the queue goes on without, by what it was and the
    // error's type, never its text; a cancelled one (a queue being stopped) is no failure.
    static void logDroppedStoreWork(std::string_view work);
    using UnderWay = std::map<std::string, Task>;  // by action id

    // Carries the lines until cancelled, then stops the rows under way and waits for their
    // give-backs.
    asio::awaitable<void> run();
    asio::awaitable<void> carryLines();
    // Starts carrying one row without waiting for it; it leaves underWay_ and wakes the loop as it ends.
    void startRow(const std::string& actionID);
    asio::awaitable<void> stopRowsUnderWay();
    // `waitsForLater`: drain() naps until rows due later are due; carryDueNow() ends instead.
    asio::awaitable<void> drainOnStrand(bool waitsForLater);
    asio::awaitable<void> recoverInterrupted();
    // The due rows apart from those under way, as many as the concurrency leaves room for.
    asio::awaitable<std::optional<DueBatch>> fetchDueBatch(const UnderWay& underWay);
    asio::awaitable<void> executeBatch(const std::vector<PendingAction>& rows);
    asio::awaitable<void> execute(std::string actionID);
    asio::awaitable<void> executeThreadAction(PendingAction claimed);
    asio::awaitable<void> executeStep(const Step& step, PendingAction claimed);
    asio::awaitable<void> handleStepError(std::exception_ptr error, PendingAction claimed);
    asio::awaitable<bool> retryOrHold(const ActionFailure& failure, const PendingAction& claimed);
    asio::awaitable<void> holdAndGiveBack(Hold hold, PendingAction claimed, bool keepAttempt = false);
    asio::awaitable<void> retryLater(PendingAction claimed, std::optional<Duration> retryAfter);
    asio::awaitable<void> unsubscribe(UnsubscribeMethod method, std::string sender, std::string actionID, int attempt);
    asio::awaitable<void> markRequestSent(std::string actionID);
    asio::awaitable<void> waitForWakeOrTimeout(std::optional<Duration> timeout);
    asio::awaitable<void> nextWakeSignal();
    asio::awaitable<void> callOnDrained();
    [[nodiscard]] bool takeWakeSignal();
    void endWakeWait();
    void setHold(Hold hold);
    // Lifts an offline hold unless the machine has no route.
    void clearOfflineHold();
    // An offline hold that a probe may lift: the server was unreachable, not the network.
    [[nodiscard]] bool probes() const;
    [[nodiscard]] std::vector<ActionKind> untakenKinds() const;

    const std::string accountID_;
    Store store_;
    const std::shared_ptr<MailActionProvider> provider_;
    const std::shared_ptr<UnsubscribeTransport> unsubscriber_;
    const ActionLabels labels_;
    const SystemLabels systemLabels_;
    const Configuration configuration_;
    const DrainedCallback onDrained_;
    const Steps steps_;

    mutable std::mutex mutex_;  // guards the fields below up to the strand's own
    std::optional<Hold> hold_{};
    bool noRoute_ = false;  // setReachable(false) is in force
    std::optional<Task> loop_{};
    bool wakePending_ = false;  // the one buffered wake-up: newer ones fold into it

    // On the strand only.
    ActionWaits waits_;
    UnderWay underWay_;          // the loop's rows being carried
    bool waitsOutHold_ = false;  // the loop waits for its probe or resumeAfterReauth()
    bool sentSinceIdle_ = false;
    struct WakeWait;
    WakeWait* wakeWait_ = nullptr;  // where a waiting loop parks
};

}  // namespace velmo
