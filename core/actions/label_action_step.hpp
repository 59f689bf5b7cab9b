#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions/label_change.hpp"
#include "core/store/store.hpp"

namespace velmo {

class ActionQueue;
class Connection;
class MailActionProvider;
struct LabelActionPayload;
struct PendingAction;

// The action queue's step for label rows (ActionQueue::Steps::label). A rename or a delete is one
// provider call; a merge or a relabel is carried in batches of `batchSize` threads, and the number
// of threads done is saved in the row after every batch, so a retry or a restart goes on after the
// last finished batch. A merge works out once, on its first try, which threads move and how they
// move back. Errors escape to the queue, which retries, holds, gives back or fails the row.
class LabelActionStep {
public:
    static constexpr std::size_t batchSize = 50;

    LabelActionStep(Store store, std::shared_ptr<MailActionProvider> provider);

    // The step itself: carries the claimed row and completes it, or fails a payload that does
    // not decode.
    [[nodiscard]] asio::awaitable<void> operator()(ActionQueue& queue, PendingAction claimed) const;

    // Sends `changes` from the payload's `done` on, one batch per call, saving `done` in the row
    // after each; throws the first error of a call or of a progress write.
    [[nodiscard]] static asio::awaitable<void> saveLabelProgress(Store store, std::shared_ptr<MailActionProvider> provider,
                                                                 std::vector<ThreadLabelChange> changes,
                                                                 LabelActionPayload& payload, std::string actionID);

    // After a final failure, inside the failing write: the threads whose change already reached
    // the server (the first `done` entries of a resolved merge or of a relabel) lose their history
    // id, so the sync's next listing of them fetches them whole instead of trusting the local
    // rollback. The ids cleared.
    static std::vector<std::string> forgetCarriedThreads(Connection& db, std::string_view accountID,
                                                         const LabelActionPayload& payload);

private:
    [[nodiscard]] static asio::awaitable<void> perform(Store store, std::shared_ptr<MailActionProvider> provider,
                                                       ActionQueue& queue, PendingAction claimed);

    Store store_;
    std::shared_ptr<MailActionProvider> provider_;
};

}  // namespace velmo
