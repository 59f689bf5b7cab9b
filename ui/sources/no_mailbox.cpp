/*
 * Answers compose requests with fixed empty values and keeps no state, so calls may overlap freely
 * and their order does not matter. The single-answer operations are coroutines that finish without
 * waiting for anything, and the streams come already finished. Nothing passed in is read or
 * stored.
 */
#include "ui/sources/no_mailbox.hpp"

#include "ui/sources/detail/finished_stream.hpp"

namespace velmo {

// Zero leaves no room for even one byte of attachment or message.
SendLimits NoMailbox::limits() const { return SendLimits{.maxAttachmentBytes = 0, .maxMessageBytes = 0}; }

// Overrides the inherited true, because no mail can leave from here.
bool NoMailbox::canSend() const { return false; }

asio::awaitable<std::optional<ComposeDraft>> NoMailbox::draft(ComposeIntent) { co_return std::nullopt; }

asio::awaitable<std::vector<ComposeDraft>> NoMailbox::drafts() { co_return std::vector<ComposeDraft>{}; }

// Tells the caller that the fields are still its own to keep; `isDiskFull` stays at its inherited
// false, so the refusal is not put down to a full disk.
asio::awaitable<bool> NoMailbox::save(ComposeDraft) { co_return false; }

asio::awaitable<void> NoMailbox::discard(std::string) { co_return; }

asio::awaitable<std::optional<ComposeDraft>> NoMailbox::attach(std::vector<std::filesystem::path>, std::string) {
    co_return std::nullopt;
}

asio::awaitable<std::optional<ComposeDraft>> NoMailbox::removeAttachment(std::string, std::string) {
    co_return std::nullopt;
}

asio::awaitable<std::vector<SendFriction>> NoMailbox::friction(ComposeDraft) {
    co_return std::vector<SendFriction>{};
}

asio::awaitable<std::vector<Participant>> NoMailbox::recipients(std::string, std::vector<std::string>, int) {
    co_return std::vector<Participant>{};
}

// A send has no absent form, so the refusal is the `failed` outcome.
asio::awaitable<ComposeSendOutcome> NoMailbox::send(std::string) { co_return ComposeSendOutcome::failed(); }

asio::awaitable<ComposeSendOutcome> NoMailbox::schedule(std::string, Date) { co_return ComposeSendOutcome::failed(); }

// Already finished, so a consumer's loop ends at once instead of waiting for a list that would
// never come.
AsyncStream<std::vector<ThreadFollowUp>> NoMailbox::followUps() {
    return detail::finishedStream<std::vector<ThreadFollowUp>>();
}

asio::awaitable<bool> NoMailbox::setFollowUp(std::optional<Date>, ThreadID) { co_return false; }

asio::awaitable<std::optional<ComposeDraft>> NoMailbox::undoSend(std::string) { co_return std::nullopt; }

AsyncStream<std::vector<ComposeSendStatus>> NoMailbox::outgoing() {
    return detail::finishedStream<std::vector<ComposeSendStatus>>();
}

asio::awaitable<void> NoMailbox::dismissFailure(std::string) { co_return; }

}  // namespace velmo
