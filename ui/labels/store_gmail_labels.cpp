/*
 * Turns store queries and mail actions into the coroutines and streams a labels view reads.
 * Continuous reads pass through gmailLabelsStream, which feeds a store observation into a stream
 * from a job on the source's executor. One-off reads await the store, and those for an address or
 * the current labels turn a failure into an empty result. Changes that can affect inbox labels run
 * to their end first and then call handOverInboxLabels, which reads the labels back from the store
 * and passes them to the sync, so the sync is told what was stored and not what was asked for.
 */
#include "ui/labels/store_gmail_labels.hpp"

#include <utility>

#include "core/actions/mail_actions.hpp"
#include "core/queries/inbox_label_hand_over.hpp"
#include "core/queries/inbox_label_syncing.hpp"
#include "core/queries/label_order.hpp"
#include "core/queries/label_space.hpp"
#include "core/queries/restacking.hpp"
#include "core/store/account.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/mail_records.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/log/logger.hpp"
#include "ui/labels/label_actions_unavailable.hpp"

namespace velmo {
namespace {

// Subsystem "velmo", category "labels": what the labels source goes on without.
const Logger& gmailLabelsLogger() {
    // Built on the first call; the language makes that initialisation thread-safe, which matters
    // because relay jobs and callers may log from different threads.
    static const Logger logger("velmo", "labels");
    return logger;
}

// Hands each value of the observation on as it comes; a failed observation ends the stream, so
// that its reader sees an end and keeps the last list it got.
template <class T>
asio::awaitable<void> gmailLabelsRelay(AsyncStream<T> observation, typename AsyncStream<T>::Continuation out) {
    // Whatever next() throws is logged and not rethrown, so the job returns normally and the
    // reader can't tell a failed observation from a finished one except through the log.
    try {
        while (std::optional<T> value = co_await observation.next()) {
            // A false yield stops the relay at once. The observation is a parameter of this
            // coroutine, so it is destroyed with the frame and isn't left running without a
            // reader.
            if (!out.yield(std::move(*value))) co_return;
        }
    } catch (...) {
        logDroppedFailure(gmailLabelsLogger(), LogLevel::notice, "A label observation ended on a failure",
                          std::current_exception());
    }
}

// The observation fed through a job on `executor` into a stream of unlimited buffering, which
// never fails; when its reader goes, the job is cancelled and the observation with it.
template <class T>
AsyncStream<T> gmailLabelsStream(const asio::any_io_executor& executor, AsyncStream<T> observation) {
    using Continuation = typename AsyncStream<T>::Continuation;
    // A task's body must be copyable; the observation is handed to the one call it gets.
    auto held = std::make_shared<AsyncStream<T>>(std::move(observation));
    // Moving out of `held` leaves a moved-from stream behind, so this producer must run once only.
    // The shared pointer makes the lambda copyable without copying the observation.
    auto producer = [held](Continuation out) { return gmailLabelsRelay<T>(std::move(*held), std::move(out)); };
    return produceStream<T>(executor, std::move(producer));
}

}  // namespace

// The shared pointers are stored as given. An empty `actions` is a supported state that the label
// actions, the undo, the failures and the dismissal each test for, whereas `sync` is used without
// a test in the hand-over.
StoreGmailLabels::StoreGmailLabels(Store store, SystemLabels systemLabels, std::shared_ptr<InboxLabelSyncing> sync,
                                   std::shared_ptr<MailActions> actions, Clock now, asio::any_io_executor executor)
    : store_(std::move(store)),
      systemLabels_(std::move(systemLabels)),
      sync_(std::move(sync)),
      actions_(std::move(actions)),
      now_(std::move(now)),
      executor_(executor ? std::move(executor) : AsyncRuntime::shared().workers()) {}

// Reads the clock on each call and caches nothing, so two operations on one source can carry
// different times.
Timestamp StoreGmailLabels::now() const { return Timestamp::fromDate(now_()); }

// Called as the first step of the rename, merge and delete coroutines. A missing `actions`
// therefore throws when the caller awaits them, before anything is changed or handed over.
MailActions& StoreGmailLabels::requireActions() const {
    if (!actions_) throw LabelActionsUnavailable();
    return *actions_;
}

AsyncStream<std::vector<LabelOverview>> StoreGmailLabels::labelOverviews(std::string accountID) {
    // The clock itself is passed, not the result of now(): a single time taken here would go stale
    // while the observation lives on.
    return gmailLabelsStream(executor_, observeLabelOverviews(store_, std::move(accountID), systemLabels_, now_));
}

AsyncStream<std::vector<std::string>> StoreGmailLabels::awaitingReview() {
    return gmailLabelsStream(executor_, observeAccountsNeedingLabelReview(store_));
}

// None stands both for an unknown account and for a failed read; only the second leaves a log
// entry. Cancellation is the one failure that still reaches the caller.
asio::awaitable<std::optional<std::string>> StoreGmailLabels::email(std::string accountID) {
    // Capturing the ID by reference is sound because the parameter lives in this coroutine's
    // frame, which stays suspended until the read has finished.
    const auto read = [&accountID](Connection& db) -> std::optional<std::string> {
        std::optional<Account> account = MailRecords::fetchByKey<Account>(db, {accountID});
        if (!account) return std::nullopt;
        return std::move(account->email);
    };
    try {
        co_return co_await store_.read(read);
    } catch (...) {
        // Cancellation must go on to the caller; taken as a read failure, it would be logged as an
        // error and the cancelled work would carry on with an empty answer.
        if (isCancellation(std::current_exception())) throw;
        logDroppedFailure(gmailLabelsLogger(), LogLevel::error, "Could not read an account's address",
                          std::current_exception());
    }
    co_return std::nullopt;
}

asio::awaitable<void> StoreGmailLabels::saveInboxStacks(std::string accountID,
                                                        std::map<std::string, std::optional<Stack>> stacks) {
    // The ID is copied here because the hand-over below still needs it. A throw from this write
    // leaves the coroutine before the sync hears of stacks that were not stored.
    co_await setInboxStacks(store_, std::move(stacks), accountID, systemLabels_);
    co_await handOverInboxLabels(std::move(accountID));
}

asio::awaitable<void> StoreGmailLabels::makeSpace(std::string accountID, std::string labelID) {
    // The space's id is the labels manager's to find in the next overviews.
    (void)co_await velmo::makeSpace(store_, std::move(labelID), std::move(accountID));
}

asio::awaitable<void> StoreGmailLabels::markReviewed(std::string accountID) {
    // The time is taken as the call is made, so the review carries the moment of marking. A failed
    // write reaches the caller.
    co_await markLabelsReviewed(store_, std::move(accountID), now());
}

asio::awaitable<std::vector<LabelOverview>> StoreGmailLabels::currentLabelOverviews(std::string accountID) {
    try {
        // The qualified name is needed: inside the class, plain labelOverviews would find the
        // member that returns a stream and hide the free function. Here a single time is enough,
        // as there is just one fetch.
        co_return co_await velmo::labelOverviews(store_, std::move(accountID), systemLabels_, now());
    } catch (...) {
        if (isCancellation(std::current_exception())) throw;
        logDroppedFailure(gmailLabelsLogger(), LogLevel::error, "Could not read an account's labels",
                          std::current_exception());
    }
    // Reached after a failed read only. An empty list may thus also mean that the labels could not
    // be read.
    co_return std::vector<LabelOverview>{};
}

asio::awaitable<std::vector<LabelCheckFinding>> StoreGmailLabels::checkLabels(std::string accountID) {
    // Unlike the read of the current labels, a failure here is thrown on, so an empty list of
    // findings can't stand for a check that did not run.
    co_return co_await labelCheck(store_, std::move(accountID), systemLabels_, now());
}

asio::awaitable<void> StoreGmailLabels::saveLabelOrder(std::string accountID, std::vector<std::string> labelIDs) {
    co_await LabelOrder::save(std::move(accountID), std::move(labelIDs), store_);
}

asio::awaitable<LabelReceipt> StoreGmailLabels::renameLabel(std::string accountID, std::string labelID,
                                                            std::string name) {
    MailActions& actions = requireActions();
    // The ID is copied for the action and moved only in the hand-over. If the action throws, the
    // hand-over is skipped and no receipt is returned.
    LabelReceipt receipt = co_await actions.renameLabel(accountID, std::move(labelID), std::move(name));
    co_await handOverInboxLabels(std::move(accountID));
    co_return receipt;
}

asio::awaitable<LabelReceipt> StoreGmailLabels::mergeLabel(std::string accountID, std::string labelID,
                                                           std::string into, bool deleteAfter) {
    MailActions& actions = requireActions();
    // The merge has to finish before the labels are read back, or the sync could be handed the
    // names and stacks from before it.
    LabelReceipt receipt = co_await actions.mergeLabel(accountID, std::move(labelID), std::move(into), deleteAfter);
    co_await handOverInboxLabels(std::move(accountID));
    co_return receipt;
}

asio::awaitable<LabelReceipt> StoreGmailLabels::deleteLabel(std::string accountID, std::string labelID) {
    MailActions& actions = requireActions();
    LabelReceipt receipt = co_await actions.deleteLabel(accountID, std::move(labelID));
    co_await handOverInboxLabels(std::move(accountID));
    co_return receipt;
}

asio::awaitable<void> StoreGmailLabels::undoLabelAction(LabelReceipt receipt) {
    // Copied out first, since the receipt is moved into the undo and its account is needed again
    // afterwards.
    std::string accountID = receipt.accountID;
    if (actions_) co_await actions_->undoLabelAction(std::move(receipt));
    co_await handOverInboxLabels(std::move(accountID));
}

AsyncStream<std::vector<LabelActionFailure>> StoreGmailLabels::failures() {
    if (actions_) return gmailLabelsStream(executor_, actions_->labelActionFailureUpdates());
    // Without mail actions nothing can fail, so the stream is finished before it is returned and
    // the reader's first next() gives none instead of waiting.
    auto [ended, continuation] = AsyncStream<std::vector<LabelActionFailure>>::make();
    continuation.finish();
    // A structured binding isn't moved implicitly on return, so the move is spelled out.
    return std::move(ended);
}

asio::awaitable<void> StoreGmailLabels::dismissFailures(std::vector<std::string> failureIDs) {
    if (actions_) co_await actions_->dismissLabelFailures(std::move(failureIDs));
}

asio::awaitable<void> StoreGmailLabels::handOverInboxLabels(std::string accountID) const {
    std::optional<InboxLabelHandOver> handOver;
    Store store = store_;
    try {
        handOver = co_await inboxLabelHandOver(store, std::move(accountID));
    } catch (...) {
        // Only cancellation is rethrown. Any other read failure stays here, because throwing it
        // would make the caller believe that a change already stored had failed.
        if (isCancellation(std::current_exception())) throw;
        // The change itself is made; the sync reads the store again at its next round.
        logDroppedFailure(gmailLabelsLogger(), LogLevel::error, "Could not read the inbox labels to hand over",
                          std::current_exception());
    }
    // Empty after a failed read or when the query found nothing to hand over. A known account
    // without inbox labels is different: it goes on with an empty list, which tells the sync that
    // none are left.
    if (!handOver) co_return;
    co_await sync_->inboxLabelsChanged(std::move(handOver->email), std::move(handOver->labels));
}

}  // namespace velmo
