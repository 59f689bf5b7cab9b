#include "core/actions/action_queue.hpp"

#include <asio/this_coro.hpp>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/actions/mail_action_provider.hpp"
#include "core/actions/sent_mail_write.hpp"
#include "core/content/mail_build_error.hpp"
#include "core/content/mail_builder.hpp"
#include "core/content/outgoing_mail.hpp"
#include "core/content/time_zone.hpp"
#include "core/sending/send_payload.hpp"
#include "core/sending/send_queue.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

// The first try of a send that waited only out its undo delay cannot have reached Gmail before;
// every later try, and a scheduled send (which another device may have sent already), asks first.
bool queuedSendAsksFirst(const PendingAction& claimed, const SendPayload& payload) {
    return claimed.attempts >= 2 || payload.scheduledFor.has_value();
}

// What Gmail holds of the send once this try is over: found from an earlier try, or sent now.
asio::awaitable<SentMail> carryQueuedSend(MailActionProvider& provider, const ActionClock& clock,
                                          const PendingAction& claimed, SendPayload payload) {
    if (queuedSendAsksFirst(claimed, payload)) {
        if (std::optional<SentMail> found = co_await provider.findSent(payload.mail.messageID)) co_return *found;
        // A scheduled message is dated when it leaves, not when it was written.
        if (payload.scheduledFor) payload.mail.date = clock.now().date();
    }
    // Reading the attachment files blocks: the message is built on the blocking pool.
    auto build = [mail = payload.mail] { return MailBuilder::build(mail, TimeZone::system()); };
    std::string data = co_await AsyncRuntime::shared().runBlocking(std::move(build));
    RawMail raw{.data = std::move(data), .threadID = claimed.threadID, .messageID = payload.mail.messageID};
    co_return co_await provider.send(std::move(raw));
}

}  // namespace

asio::awaitable<void> ActionQueue::performSend(PendingAction claimed) {
    std::optional<SendPayload> payload = sendPayload(claimed);
    if (!payload) {
        co_await failUndecodable(std::move(claimed));
        co_return;
    }
    std::optional<SentMail> sent;
    std::optional<MailBuildError::Case> buildFailure;
    std::exception_ptr error;
    try {
        sent = co_await carryQueuedSend(*provider_, configuration_.clock, claimed, std::move(*payload));
    } catch (const MailBuildError& failure) {
        buildFailure = failure.which();
    } catch (...) {
        error = std::current_exception();
    }
    if (buildFailure) {
        // No later try can build it either. The send checks pass only addresses that build, so an
        // address refused here was changed behind them: refused, not left to the retries.
        const SendFailureReason reason = *buildFailure == MailBuildError::Case::attachmentMissing
                                             ? SendFailureReason::attachmentMissing
                                             : SendFailureReason::refused;
        co_await failSend(claimed.id, reason);
        co_return;
    }
    if (error) {
        // Awaiting anything in a cancelled coroutine throws at once; the give-back must still run.
        if (isCancellation(error)) co_await asio::this_coro::reset_cancellation_state();
        co_await handleStepError(error, std::move(claimed));
        co_return;
    }
    const Timestamp now = configuration_.clock.now();
    auto record = [id = claimed.id, sentMail = *sent, labels = labels_, now](Connection& db) {
        (void)recordSent(db, id, sentMail, labels, now);
    };
    try {
        co_await store_.write(std::move(record));
    } catch (...) {
        // Safe: the row stays running until the loop's next start gives it back; that try finds
        // the message in Gmail and records it then.
        logDroppedStoreWork("record a sent message");
    }
}

}  // namespace velmo
