/*
 * Wraps the one thread of a notification in a list, awaits the triage call and turns an
 * Unavailable outcome into an exception; other outcomes end normally.
 */
#include "ui/notifications/thread_action_relay.hpp"

#include <variant>

#include "core/notifications/thread_action_error.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

asio::awaitable<void> performOn(ThreadActions& actions, ThreadAction action, ThreadRef ref) {
    // The identifiers are copied, not moved, because the exception below still needs ref.
    std::vector<ThreadID> threads{ThreadID{.accountID = ref.accountID, .threadID = ref.threadID}};
    const ThreadActionOutcome outcome = co_await actions.perform(std::move(action), std::move(threads));
    if (std::holds_alternative<ThreadActionOutcome::Unavailable>(outcome.value)) {
        throw ThreadActionError::threadNotFound(ref);
    }
}

}  // namespace

asio::awaitable<void> ThreadActionRelay::archive(ThreadRef ref) {
    co_await performOn(*actions_, ThreadAction::archive(), std::move(ref));
}

asio::awaitable<void> ThreadActionRelay::markRead(ThreadRef ref) {
    co_await performOn(*actions_, ThreadAction::markRead(), std::move(ref));
}

}  // namespace velmo
