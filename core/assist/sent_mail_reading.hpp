#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/store/mail_address.hpp"
#include "core/store/timestamp.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One message the user sent, as tone learning reads it.
struct SentToneMail {
    std::string text{};                   // the stored plain-text body
    Timestamp date{};
    std::vector<MailAddress> recipients{};  // the To addresses, then the Cc addresses

    bool operator==(const SentToneMail&) const = default;
};

// Where tone learning reads the user's sent mail.
class SentMailReading {
public:
    virtual ~SentMailReading() = default;

    // The account's newest sent messages that have a plain-text body, newest first, at most `limit`.
    [[nodiscard]] virtual asio::awaitable<std::vector<SentToneMail>> recentSentMail(std::string accountID,
                                                                                    std::int64_t limit) = 0;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SentToneMail> {
    std::size_t operator()(const velmo::SentToneMail& mail) const noexcept {
        return velmo::hashFields(mail.text, mail.date, mail.recipients);
    }
};
