/*
 * Gives neutral answers for the operations a mailbox may leave out, so an implementation overrides
 * only those where it has something different to say.
 */
#include "ui/sources/mail_composing.hpp"

#include "ui/sources/detail/finished_stream.hpp"

namespace velmo {

bool MailComposing::canSend() const { return true; }

bool MailComposing::isDiskFull() const { return false; }

asio::awaitable<std::optional<ComposeSendReceipt>> MailComposing::sendReadReceipt(std::string, ThreadID) {
    co_return std::nullopt;
}

AsyncStream<std::vector<ComposeSender>> MailComposing::senders() {
    return detail::finishedStream<std::vector<ComposeSender>>();
}

}  // namespace velmo
