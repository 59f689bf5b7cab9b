/*
 * Gives a mail provider its fallback answers for the optional operations, and hashes the value
 * types field by field, in step with their defaulted equality.
 */
#include "core/actions/mail_action_provider.hpp"

#include "core/actions/action_failure.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

asio::awaitable<std::optional<SentMail>> MailActionProvider::findSent(std::string) { co_return std::nullopt; }

asio::awaitable<void> MailActionProvider::applyLabelChange(LabelChange) {
    throw ActionFailure::permanent();
    // Never reached, but co_return makes this function a coroutine, so the exception surfaces when
    // the caller awaits the result and not at the call itself.
    co_return;
}

asio::awaitable<std::vector<std::string>> MailActionProvider::threadIDs(std::vector<std::string>) {
    co_return std::vector<std::string>{};
}

}  // namespace velmo

std::size_t std::hash<velmo::RawMail>::operator()(const velmo::RawMail& mail) const noexcept {
    return velmo::hashFields(mail.data, mail.threadID, mail.messageID);
}

std::size_t std::hash<velmo::SentMail>::operator()(const velmo::SentMail& mail) const noexcept {
    return velmo::hashFields(mail.id, mail.threadID);
}

std::size_t std::hash<velmo::ActionContext>::operator()(const velmo::ActionContext& context) const noexcept {
    return velmo::hashFields(context.snoozeLabelID, context.inboxLabelIDs);
}
