#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/assist/sent_mail_reading.hpp"
#include "core/assist/tone_sample.hpp"

namespace velmo {

// The samples a tone profile is learned from: the account's newest sent mail, each body cleaned by
// ToneSampleStripper, newest first. Holds no state of its own; usable from any task.
class ToneLearning {
public:
    static constexpr std::size_t maxSamples = 50;
    static constexpr std::size_t maxCharacters = 2000;
    // Only this many of the newest sent messages are read, so a run costs the same in any mailbox,
    // even when fewer than maxSamples of them are usable.
    static constexpr std::int64_t sentMailRead = 150;

    explicit ToneLearning(std::shared_ptr<SentMailReading> mail);

    // At most maxSamples, possibly none; fails only with the reading's failure.
    [[nodiscard]] asio::awaitable<std::vector<ToneSample>> samples(std::string accountID,
                                                                   std::vector<std::string> signatures);

    [[nodiscard]] const std::shared_ptr<SentMailReading>& mail() const noexcept { return mail_; }

private:
    std::shared_ptr<SentMailReading> mail_;
};

}  // namespace velmo
