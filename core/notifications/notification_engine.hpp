#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_navigation.hpp"
#include "core/notifications/notification_planner.hpp"
#include "core/notifications/notification_policy.hpp"
#include "core/notifications/notification_prompt.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_settings.hpp"
#include "core/notifications/notification_state.hpp"
#include "core/notifications/notification_target.hpp"
#include "core/store/thread_ref.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/coalesced_passes.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class NotificationMailReading;
class NotificationPresenting;
class NotificationSpaceResolving;
class NotificationStorage;
class NotificationSummaryAwaiting;
class ThreadActionPerforming;

// Turns the mail into notifications about new mail: each pass reads a snapshot, lets the planner
// decide against the ledger of what was announced, hands the operations and the badge to the
// presenter and keeps the new state. It also holds the permission conversation with its prompt,
// and answers the user's responses to thread and summary notifications. Passes coalesce: a request
// made while one runs makes the running one go round once more, never a second pass beside it.
class NotificationEngine final : public Actor {
public:
    static constexpr std::chrono::milliseconds kSettle{250};

    struct Collaborators {
        std::shared_ptr<NotificationMailReading> mail;
        std::shared_ptr<NotificationPresenting> presenter;
        std::shared_ptr<NotificationStorage> storage;
        std::shared_ptr<ThreadActionPerforming> actions;
        std::shared_ptr<const NotificationSpaceResolving> spaces;  // only handed to the snapshot read
        Clock clock = systemClock();
        Sleep sleep = systemSleep();
        Duration settle = kSettle;  // quiet time after a change before its pass
        std::shared_ptr<NotificationSummaryAwaiting> summaries{};  // none: never wait for summaries
        Duration summaryAllowance = NotificationPolicy::summaryAllowance;
    };

    // Loads the settings, then the state, from the storage.
    NotificationEngine(const asio::any_io_executor& executor, Collaborators collaborators);

    // A pass, then one more for every change of the mail (bursts folded into one), each after the
    // settle time. Returns when its task is cancelled or the change stream ends.
    asio::awaitable<void> run();
    // One coalesced pass; returns at once when a pass is running, which then goes round once more.
    asio::awaitable<void> refresh();

    [[nodiscard]] asio::awaitable<NotificationSettings> currentSettings();
    // Equal settings change nothing; others are saved and a pass follows. A change of whether
    // content shows re-posts what stands, quietly.
    asio::awaitable<void> updateSettings(NotificationSettings settings);
    // The presenter's verdict, unchanged.
    [[nodiscard]] asio::awaitable<NotificationAuthorization> authorization();

    // Records the desktop's answer, asking it only while it is undetermined; saves; a pass follows.
    // Whether notifications are granted.
    asio::awaitable<bool> requestPermission();
    // The user turned the offer down in the application: recorded only before any other answer.
    asio::awaitable<void> declinePermission();
    // Forgets every answer and gives `none` to the prompts; saves; no pass.
    asio::awaitable<void> resetPermission();
    // Gives the prompt for the permission record and `authorization` to the prompts when it
    // changed; a declined prompt, once given, stays until a reset. Does not save.
    asio::awaitable<void> updatePrompt(NotificationAuthorization authorization);
    // Performs a thread button, or says where to go; notifications of other targets are answered
    // elsewhere. A failed button is logged and its notification put back by the pass that follows.
    asio::awaitable<std::optional<NotificationNavigation>> respond(NotificationResponse response,
                                                                   NotificationTarget target);

    // The prompts, newest one kept, for the one reader that takes it (the application's card).
    // Any thread may take it; a second take throws std::logic_error.
    [[nodiscard]] AsyncStream<NotificationPrompt> prompts();

private:
    using Planned = std::pair<NotificationPlanner::Input, NotificationPlan>;
    using PromptStream = std::pair<AsyncStream<NotificationPrompt>, AsyncStream<NotificationPrompt>::Continuation>;

    NotificationEngine(const asio::any_io_executor& executor, Collaborators collaborators, PromptStream prompts);

    asio::awaitable<void> coalescedPass();
    asio::awaitable<void> evaluate();
    asio::awaitable<std::optional<Planned>> makePlan(const NotificationLedger& ledger,
                                                     NotificationAuthorization authorization);
    void givePrompt(const NotificationAuthorization& authorization);
    [[nodiscard]] Timestamp now() const;

    Collaborators with_;
    NotificationSettings settings_;
    NotificationState state_;
    std::set<ThreadRef> restore_;
    bool rewritesDisplayed_ = false;
    CoalescedPasses passes_;
    NotificationPrompt lastPrompt_ = NotificationPrompt::none();
    AsyncStream<NotificationPrompt>::Continuation promptContinuation_;
    std::mutex promptsMutex_;
    std::optional<AsyncStream<NotificationPrompt>> prompts_;
};

}  // namespace velmo
