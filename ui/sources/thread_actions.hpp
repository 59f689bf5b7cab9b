#pragma once
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "platform/async/async_stream.hpp"
#include "ui/mailbox/thread_action.hpp"

namespace velmo {

// The action back end every view model reaches triage through. Implementations are shared
// objects that may be called from any thread; none of the operations throws to its caller.
class ThreadActions {
public:
    virtual ~ThreadActions() = default;

    // Applies the action to threads of any number of accounts. With `done` the local database
    // already shows the change; a request that cannot be carried out is `unavailable` with its
    // sentence.
    virtual asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) = 0;

    // Undoes a receipt that `perform` returned; true when at least part of it was undone. A
    // receipt undoes once; a second call, an unknown receipt or one past all of its deadlines
    // gives false.
    virtual asio::awaitable<bool> undo(ThreadActionReceipt receipt) = 0;

    // Each element is the complete current list of failed actions, an empty list when there are
    // none (a list that shrinks to empty is delivered, the stream does not end for it). Runs
    // until the consumer stops or the back end's source of failures ends.
    virtual AsyncStream<std::vector<ThreadActionFailure>> failures() = 0;

    // Queues the failed actions of these ids again, their local effect applied again. Problems
    // are not reported.
    virtual asio::awaitable<void> retry(std::vector<std::string> failureIDs) = 0;
    // Forgets these failures, so they leave the failures stream. Problems are not reported.
    virtual asio::awaitable<void> dismiss(std::vector<std::string> failureIDs) = 0;
};

}  // namespace velmo
