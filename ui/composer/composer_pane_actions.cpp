/*
 * Carries the reading pane's actions over to the composer model. An action that passes the
 * supported set is packed into a closure and awaited through runOn on the model's main executor,
 * where it either opens a draft or queues a read receipt.
 */
#include "ui/composer/composer_pane_actions.hpp"

#include <utility>

#include "platform/async/run_on.hpp"

namespace velmo {
namespace {

// Takes its arguments by value, so the coroutine frame owns them and does not depend on the
// closure that started it.
asio::awaitable<void> performOnMain(std::shared_ptr<ComposerModel> composer, ThreadPaneAction action,
                                    ThreadID thread, std::optional<std::string> messageID) {
    switch (action) {
        case ThreadPaneAction::reply:
            composer->open(ComposeIntent::reply(std::move(thread), std::move(messageID)), std::nullopt);
            break;
        case ThreadPaneAction::replyAll:
            composer->open(ComposeIntent::replyAll(std::move(thread), std::move(messageID)), std::nullopt);
            break;
        case ThreadPaneAction::forward:
            composer->open(ComposeIntent::forward(std::move(thread), std::move(messageID)), std::nullopt);
            break;
        case ThreadPaneAction::sendReadReceipt:
            // A receipt without a message id is dropped silently, whereas the draft actions pass
            // an empty id on.
            if (messageID) composer->outbox.sendReadReceipt(std::move(thread), std::move(*messageID));
            break;
        default:
            break;
    }
    co_return;
}

}  // namespace

std::set<ThreadPaneAction> ComposerPaneActions::supportedActions() const {
    if (!opensDrafts) return {ThreadPaneAction::sendReadReceipt};
    return {ThreadPaneAction::reply, ThreadPaneAction::replyAll, ThreadPaneAction::forward,
            ThreadPaneAction::sendReadReceipt};
}

asio::awaitable<void> ComposerPaneActions::perform(ThreadPaneAction action, ThreadID thread,
                                                   std::optional<std::string> messageID) {
    // The body first runs when awaited, so this object must still exist then.
    if (!supportedActions().contains(action)) co_return;
    // The closure holds its own reference to the model, keeping it alive across the switch of
    // executor.
    auto body = [composer = composer, action, thread = std::move(thread), messageID = std::move(messageID)] {
        return performOnMain(composer, action, thread, messageID);
    };
    co_await runOn(composer->mainExecutor(), std::move(body));
}

}  // namespace velmo
