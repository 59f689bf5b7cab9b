#include "core/dictation/on_device_model.hpp"

#include <utility>

#include "core/dictation/on_device_policy.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

asio::awaitable<std::optional<std::string>> StandInMailSummarizer::summarize(OnDeviceMail mail) const {
    // Calling an empty std::function throws std::bad_function_call, which would break the promise
    // that summarize() never throws.
    if (!reply) co_return std::nullopt;
    co_return co_await reply(std::move(mail));
}

asio::awaitable<std::optional<OnDeviceSignals>> StandInMailClassifier::classify(OnDeviceMail mail) const {
    if (!reply) co_return std::nullopt;
    co_return co_await reply(std::move(mail));
}

OnDeviceModel::OnDeviceModel(std::shared_ptr<const MailSummarizing> summarizer,
                             std::shared_ptr<const MailClassifying> classifier, AvailabilityCheck checkAvailability)
    : summarizer(std::move(summarizer)), classifier(std::move(classifier)),
      checkAvailability(std::move(checkAvailability)) {}

OnDeviceModel::OnDeviceModel(std::shared_ptr<const MailSummarizing> summarizer,
                             std::shared_ptr<const MailClassifying> classifier, OnDeviceAvailability availability)
    : OnDeviceModel(std::move(summarizer), std::move(classifier), [availability] { return availability; }) {}

OnDeviceModel OnDeviceModel::system() {
    return OnDeviceModel(std::make_shared<StandInMailSummarizer>(), std::make_shared<StandInMailClassifier>(),
                         &OnDevicePolicy::availability);
}

}  // namespace velmo

// Covers the same three fields as operator==, so equal mails get equal hashes, as unordered
// containers require.
std::size_t std::hash<velmo::OnDeviceMail>::operator()(const velmo::OnDeviceMail& mail) const noexcept {
    return velmo::hashFields(mail.sender, mail.subject, mail.text);
}
