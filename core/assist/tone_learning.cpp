/*
 * Reads a fixed number of the account's newest sent messages through the shared reader and cleans
 * them one by one, keeping their order, until enough samples are held.
 */
#include "core/assist/tone_learning.hpp"

#include <optional>
#include <utility>

#include "core/assist/tone_sample_stripper.hpp"

namespace velmo {

ToneLearning::ToneLearning(std::shared_ptr<SentMailReading> mail) : mail_(std::move(mail)) {}

asio::awaitable<std::vector<ToneSample>> ToneLearning::samples(std::string accountID,
                                                               std::vector<std::string> signatures) {
    const std::vector<SentToneMail> sent = co_await mail_->recentSentMail(std::move(accountID), sentMailRead);
    std::vector<ToneSample> samples;
    for (const SentToneMail& mail : sent) {
        // Tested before the cleaning, so with 50 samples from the first 50 mails the other 100 are
        // not cleaned.
        if (samples.size() == maxSamples) break;
        std::optional<std::string> text = ToneSampleStripper::clean(mail.text, mail.recipients, signatures);
        if (text) samples.push_back({.text = std::move(*text), .date = mail.date});
    }
    co_return samples;
}

}  // namespace velmo
