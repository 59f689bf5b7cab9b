#pragma once
#include "core/assist/sent_mail_reading.hpp"
#include "core/store/store.hpp"

namespace velmo {

// The user's sent mail in the mail database: messages labelled SENT joined with their stored
// plain text, read on one of the pool's readers. Stateless.
class StoreSentMail final : public SentMailReading {
public:
    explicit StoreSentMail(Store store);

    // An address column that is NULL or does not decode adds no recipients; a negative limit reads
    // nothing.
    [[nodiscard]] asio::awaitable<std::vector<SentToneMail>> recentSentMail(std::string accountID,
                                                                            std::int64_t limit) override;
    // The same read on a connection of the caller's.
    [[nodiscard]] static std::vector<SentToneMail> recentSentMail(Connection& db, const std::string& accountID,
                                                                  std::int64_t limit);

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    Store store_;
};

}  // namespace velmo
