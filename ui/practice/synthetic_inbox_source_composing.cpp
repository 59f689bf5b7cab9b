// The practice source's thread actions and composer: the engine's live machinery does the work,
// the source seeds nothing itself, pulls the overlay back in afterwards and keeps observing the
// engine once something will go on changing its store.
#include <exception>
#include <set>
#include <utility>

#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/notifications/outgoing_notifier.hpp"
#include "core/sending/send_limits.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/log/dropped_failure.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/practice/detail/practice_store_log.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/sources/store_mail_composer.hpp"
#include "ui/sources/store_thread_actions.hpp"

namespace velmo {

asio::awaitable<std::optional<SyntheticEngine::Built>> SyntheticInboxSource::builtEngine() {
    try {
        co_return co_await engine_->actionEngine();
    } catch (...) {
        logDroppedFailure(detail::practiceStoreLog(), LogLevel::error, "Practice engine could not start",
                          std::current_exception());
        co_return std::nullopt;
    }
}

// Thread actions.

asio::awaitable<ThreadActionOutcome> SyntheticInboxSource::perform(ThreadAction action, std::vector<ThreadID> threads) {
    // The lists show the expected local effect before the store is written, which takes longer
    // than a frame; the overlay read after the write finds it stored, or puts back what the store
    // holds when the write was refused. The provider's later answer arrives through the
    // observation.
    const std::uint64_t expectation = expect(action, threads);
    ThreadActionOutcome outcome = ThreadActionOutcome::unchanged();
    std::exception_ptr error;
    try {
        outcome = co_await engine_->perform(std::move(action), std::move(threads));
        co_await syncOverlay();
    } catch (...) {
        error = std::current_exception();
    }
    forgetExpectation(expectation);
    if (error) std::rethrow_exception(error);
    co_await observeEngine();
    co_return outcome;
}

asio::awaitable<bool> SyntheticInboxSource::undo(ThreadActionReceipt receipt) {
    bool undone = false;
    // Without machinery nothing was ever performed, so there is nothing to undo.
    if (std::optional<SyntheticEngine::Built> built = co_await engine_->existingEngine()) {
        undone = co_await built->threadActions->undo(std::move(receipt));
    }
    co_await syncOverlay();
    co_return undone;
}

asio::awaitable<void> SyntheticInboxSource::retry(std::vector<std::string> failureIDs) {
    co_await onFailedActions(&MailActions::retry, std::move(failureIDs));
}

asio::awaitable<void> SyntheticInboxSource::dismiss(std::vector<std::string> failureIDs) {
    co_await onFailedActions(&MailActions::dismiss, std::move(failureIDs));
}

asio::awaitable<void> SyntheticInboxSource::onFailedActions(
    asio::awaitable<void> (MailActions::*operation)(std::vector<std::string>), std::vector<std::string> failureIDs) {
    // Without machinery no action ever failed.
    if (std::optional<SyntheticEngine::Built> built = co_await engine_->existingEngine()) {
        try {
            co_await ((*built->engine->actions()).*operation)(std::move(failureIDs));
        } catch (...) {
            // The failures stay listed; the user may act on them again.
        }
    }
    co_await syncOverlay();
}

// The composer.

SendLimits SyntheticInboxSource::limits() const { return SendLimits::gmail; }

bool SyntheticInboxSource::canSend() const { return true; }

asio::awaitable<std::optional<ComposeDraft>> SyntheticInboxSource::draft(ComposeIntent intent) {
    std::shared_ptr<StoreMailComposer> composer = co_await engine_->composer(intent);
    if (!composer) co_return std::nullopt;
    co_return co_await composer->draft(std::move(intent));
}

asio::awaitable<std::vector<ComposeDraft>> SyntheticInboxSource::drafts() {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::vector<ComposeDraft>{};
    co_return co_await built->composer->drafts();
}

asio::awaitable<bool> SyntheticInboxSource::save(ComposeDraft draft) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return false;
    co_return co_await built->composer->save(std::move(draft));
}

asio::awaitable<void> SyntheticInboxSource::discard(std::string draftID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (built) co_await built->composer->discard(std::move(draftID));
}

asio::awaitable<std::optional<ComposeDraft>> SyntheticInboxSource::attach(std::vector<std::filesystem::path> files,
                                                                          std::string draftID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::nullopt;
    co_return co_await built->composer->attach(std::move(files), std::move(draftID));
}

asio::awaitable<std::optional<ComposeDraft>> SyntheticInboxSource::removeAttachment(std::string attachmentID,
                                                                                    std::string draftID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::nullopt;
    co_return co_await built->composer->removeAttachment(std::move(attachmentID), std::move(draftID));
}

asio::awaitable<std::vector<SendFriction>> SyntheticInboxSource::friction(ComposeDraft draft) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::vector<SendFriction>{};
    co_return co_await built->composer->friction(std::move(draft));
}

asio::awaitable<std::vector<Participant>> SyntheticInboxSource::recipients(std::string matching,
                                                                          std::vector<std::string> excluding,
                                                                          int limit) {
    std::vector<Participant> kept;
    if (limit <= 0 || trimWhitespaceAndNewlines(matching).empty()) co_return kept;
    std::set<std::string> seen;
    for (const auto& address : excluding) seen.insert(lowercased(address));
    const std::size_t excludedCount = seen.size();

    std::vector<Participant> fromStore;
    if (std::optional<SyntheticEngine::Built> built = co_await builtEngine()) {
        fromStore = co_await built->composer->recipients(matching, excluding, limit);
    }
    std::vector<Participant> fromMailbox;
    {
        std::lock_guard lock(mutex_);
        fromMailbox = state_.mailbox.senders(matching, limit + static_cast<int>(excludedCount));
    }
    // The first occurrence of an address wins; excluded ones never appear.
    for (auto* list : {&fromStore, &fromMailbox}) {
        for (auto& participant : *list) {
            if (static_cast<int>(kept.size()) == limit) co_return kept;
            if (!seen.insert(lowercased(participant.email)).second) continue;
            kept.push_back(std::move(participant));
        }
    }
    co_return kept;
}

asio::awaitable<ComposeSendOutcome> SyntheticInboxSource::send(std::string draftID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return ComposeSendOutcome::failed();
    ComposeSendOutcome outcome = co_await built->composer->send(std::move(draftID));
    // The send's later phases and the sent message follow through the observation.
    co_await observeEngine();
    co_return outcome;
}

asio::awaitable<ComposeSendOutcome> SyntheticInboxSource::schedule(std::string draftID, Date at) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return ComposeSendOutcome::failed();
    ComposeSendOutcome outcome = co_await built->composer->schedule(std::move(draftID), at);
    co_await observeEngine();
    co_return outcome;
}

asio::awaitable<bool> SyntheticInboxSource::setFollowUp(std::optional<Date> remindAt, ThreadID thread) {
    // A reply intent without a message seeds the thread the reminder belongs to.
    std::shared_ptr<StoreMailComposer> composer = co_await engine_->composer(ComposeIntent::reply(thread));
    if (!composer) co_return false;
    co_return co_await composer->setFollowUp(remindAt, std::move(thread));
}

asio::awaitable<std::optional<ComposeDraft>> SyntheticInboxSource::undoSend(std::string sendID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::nullopt;
    co_return co_await built->composer->undoSend(std::move(sendID));
}

asio::awaitable<std::optional<ComposeSendReceipt>> SyntheticInboxSource::sendReadReceipt(std::string messageID,
                                                                                         ThreadID thread) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return std::nullopt;
    std::optional<ComposeSendReceipt> receipt =
        co_await built->composer->sendReadReceipt(std::move(messageID), std::move(thread));
    co_await observeEngine();
    co_return receipt;
}

asio::awaitable<void> SyntheticInboxSource::dismissFailure(std::string sendID) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return;
    try {
        co_await built->composer->core()->dismissFailedSend(std::move(sendID));
    } catch (...) {
        // The failed send stays listed; the user may dismiss it again.
    }
}

// A stream of the store composer's, fed through a task that builds the machinery first: asking
// for one of these streams is enough to build it. It ends at once when the machinery cannot be
// built, and when its inner stream ends.
template <class T>
AsyncStream<T> SyntheticInboxSource::forwarded(AsyncStream<T> (StoreMailComposer::*stream)()) {
    auto [outer, continuation] = AsyncStream<T>::make();
    auto feed = [weak = weak_from_this(), stream, continuation = continuation]() -> asio::awaitable<void> {
        std::optional<SyntheticEngine::Built> built;
        if (auto self = weak.lock()) built = co_await self->builtEngine();
        if (!built) {
            continuation.finish();
            co_return;
        }
        AsyncStream<T> inner = ((*built->composer).*stream)();
        built.reset();
        while (std::optional<T> value = co_await inner.next()) {
            if (!continuation.yield(std::move(*value))) break;
        }
        continuation.finish();
    };
    const Task task = Task::spawn(executor_, std::move(feed));
    continuation.onTermination([task] { task.cancel(); });
    return std::move(outer);
}

AsyncStream<std::vector<ThreadFollowUp>> SyntheticInboxSource::followUps() {
    return forwarded(&StoreMailComposer::followUps);
}

AsyncStream<std::vector<ComposeSendStatus>> SyntheticInboxSource::outgoing() {
    return forwarded(&StoreMailComposer::outgoing);
}

AsyncStream<std::vector<ComposeSender>> SyntheticInboxSource::senders() {
    return forwarded(&StoreMailComposer::senders);
}

// Notices and signatures.

asio::awaitable<std::shared_ptr<OutgoingNotifier>> SyntheticInboxSource::outgoingNotifier(
    std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage) {
    std::optional<SyntheticEngine::Built> built = co_await builtEngine();
    if (!built) co_return nullptr;
    co_return std::make_shared<OutgoingNotifier>(executor_, built->engine->actions(), std::move(presenter),
                                                 std::move(storage), Calendar::current());
}

asio::awaitable<void> SyntheticInboxSource::useSignatures(std::shared_ptr<SignatureProviding> provider) {
    co_await engine_->setSignatures(std::move(provider));
}

}  // namespace velmo
