#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/actions/action_labels.hpp"
#include "core/actions/action_retry_policy.hpp"
#include "core/store/store.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class ActionQueue;
class MailActionProvider;
class MailActions;
class MailComposer;
class SignatureRelay;
class UnsubscribeTransport;

// How queued actions reach the server.
struct MailActionTransport {
    // The account's server side; null when the account has no live runtime. Called from any thread.
    std::function<std::shared_ptr<MailActionProvider>(const std::string& accountID)> provider{};
    std::shared_ptr<UnsubscribeTransport> unsubscriber{};
    ActionRetryPolicy retry{};
    // Told when an account's queue has no more due work; empty for nobody.
    std::function<asio::awaitable<void>(std::string accountID)> onDrained{};
};

// Owns the per-account action queues and the loop that releases due snoozes and follow-up
// reminders, with the mail actions and the composer that share its database and its clock. The
// loop sleeps until the next due time, and with nothing snoozed or followed up until a committed
// write of either table rings it, whoever wrote it.
// Without a transport every action stays local: no queue is ever made. Engine state lives on its
// strand; the wake loop holds the facade and the clock only, so it neither keeps the engine alive
// nor waits for its strand. Releasing the engine cancels the loop and stops every queue.
// Made only as a shared_ptr, an engine lives until the work on its strand ends: the caller that
// awaits it may be destroyed first when the main loop ends while that work is under way on the
// workers, and its owner may let it go meanwhile.
class MailActionEngine final : public Actor, public std::enable_shared_from_this<MailActionEngine> {
public:
    // The longest and the shortest pause of the wake loop.
    static constexpr Duration longestWakePause = std::chrono::seconds(15);
    static constexpr Duration shortestWakePause = std::chrono::milliseconds(200);
    // The pause when nothing is snoozed or kept for a follow-up and every write of either rings
    // the loop: a timer so far off that only a ring ends it.
    static constexpr Duration untilRungPause = std::chrono::hours(24 * 365);

    [[nodiscard]] static std::shared_ptr<MailActionEngine> make(const asio::any_io_executor& executor,
                                                                std::shared_ptr<MailActions> actions,
                                                                std::shared_ptr<MailComposer> composer,
                                                                std::shared_ptr<SignatureRelay> signatures,
                                                                Store store, ActionLabels labels,
                                                                std::optional<MailActionTransport> transport,
                                                                ActionClock clock);
    ~MailActionEngine();

    MailActionEngine(const MailActionEngine&) = delete;
    MailActionEngine& operator=(const MailActionEngine&) = delete;

    [[nodiscard]] const std::shared_ptr<MailActions>& actions() const noexcept { return actions_; }
    [[nodiscard]] const std::shared_ptr<MailComposer>& composer() const noexcept { return composer_; }
    [[nodiscard]] const std::shared_ptr<SignatureRelay>& signatures() const noexcept { return signatures_; }
    // Whether actions can reach the server at all.
    [[nodiscard]] bool hasTransport() const noexcept { return transport_.has_value(); }

    // Makes a queue for every stored account when a transport is set, then deletes orphaned draft
    // files. May run again: existing queues are kept and the clean-up repeats.
    [[nodiscard]] asio::awaitable<void> start();
    // Starts the wake loop unless one runs. Any thread.
    void startWakeTask();
    // The wall clock was set: every queue reads its due rows again and the wake loop runs a round
    // now, so that a scheduled send or a snooze whose time the change passed goes at once rather
    // than at the end of a nap sized on the old time. Any thread.
    void wallClockSet();
    // Records the state and holds (true) or releases (false) every queue.
    [[nodiscard]] asio::awaitable<void> setOffline(bool offline);
    // Before the account goes: its mail in the undo time is sent at once and what else of it is
    // due reaches Gmail, with the queue's own loop stopped meanwhile. Gives how many of its mails
    // are still unsent (Gmail out of reach or refusing, a send set for later, a failed one), and
    // then its queue goes on. Store errors pass.
    [[nodiscard]] asio::awaitable<std::int64_t> sendBeforeRemoval(std::string accountID);
    // Unregisters and stops the account's queue, and returns once its loop has ended; nothing
    // for an account without one.
    [[nodiscard]] asio::awaitable<void> removeAccount(std::string accountID);
    // A queue for each account, in the order given, that has none yet and whose provider exists;
    // each is registered with the facade, held when offline, and started before the next is made.
    // Nothing without a transport.
    [[nodiscard]] asio::awaitable<void> prepareQueues(std::vector<std::string> accountIDs);
    [[nodiscard]] asio::awaitable<void> prepareQueues(std::set<std::string> accountIDs);
    [[nodiscard]] asio::awaitable<std::map<std::string, std::shared_ptr<ActionQueue>>> queues();

    // The pause of the wake loop after a round that found these next wake times: until the
    // earliest, at least the shortest and at most the longest pause. When nothing is due it is
    // the longest, or untilRungPause when `rungOnChange` says that a write that could make
    // something due rings the loop. `stalledRounds` counts the rounds before this one whose
    // earliest time was this same past time, still due after acting on it: each doubles the
    // shortest pause, so a due time that keeps failing is retried less and less often instead of
    // every 0.2 seconds.
    [[nodiscard]] static Duration wakePause(std::optional<Timestamp> nextSnooze, std::optional<Timestamp> nextFollowUp,
                                            Timestamp now, int stalledRounds = 0, bool rungOnChange = false);

private:
    // Private, so that every engine is held by a shared_ptr: each public body keeps the engine
    // through weak_from_this(), which an engine held any other way would not have.
    MailActionEngine(const asio::any_io_executor& executor, std::shared_ptr<MailActions> actions,
                     std::shared_ptr<MailComposer> composer, std::shared_ptr<SignatureRelay> signatures, Store store,
                     ActionLabels labels, std::optional<MailActionTransport> transport, ActionClock clock);

    // The wake loop's pause, which wallClockSet and every write of a snooze or a follow-up cut
    // short; shared with the loop.
    class WakeNap;

    static asio::awaitable<void> wakeLoop(std::shared_ptr<MailActions> actions, ActionClock clock,
                                          std::shared_ptr<WakeNap> nap, asio::any_io_executor executor);
    asio::awaitable<void> prepareQueuesOnStrand(std::vector<std::string> accountIDs);
    asio::awaitable<void> sweepDraftFiles();

    const std::shared_ptr<MailActions> actions_;
    const std::shared_ptr<MailComposer> composer_;
    const std::shared_ptr<SignatureRelay> signatures_;
    Store store_;
    const ActionLabels labels_;
    const std::optional<MailActionTransport> transport_;
    const ActionClock clock_;
    const asio::any_io_executor executor_;

    // On the strand.
    std::map<std::string, std::shared_ptr<ActionQueue>> queues_;
    bool isOffline_ = false;

    std::mutex wakeMutex_;  // guards wakeTask_
    std::optional<Task> wakeTask_;
    const std::shared_ptr<WakeNap> nap_;
};

}  // namespace velmo
