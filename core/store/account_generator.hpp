#pragma once
// Writes the generated threads of one fixture account. Every choice of a thread is drawn from the
// stream in a fixed order and the word tables are fixed, so equal starting values give equal rows;
// that order is part of the stored result and must not change.
#include <cstdint>
#include <string>

#include "core/store/account.hpp"
#include "core/store/mail_address.hpp"
#include "core/store/split_mix64.hpp"
#include "core/store/synthetic_mailbox.hpp"

namespace velmo {

class Connection;

// A plain value: a write transaction takes a copy and hands back the advanced one, which the next
// batch continues from.
struct AccountGenerator {
    // Thread indices from lowerBound up to, not including, upperBound.
    struct Range {
        std::int64_t lowerBound = 0;
        std::int64_t upperBound = 0;
        bool operator==(const Range&) const = default;
    };

    // Starts at the reference time with zero counts; `me` is "Fixture User" at the account's address.
    AccountGenerator(Account account, SyntheticMailbox::Options options, SplitMix64 random);

    // Inside an open write transaction: writes each index of the range in ascending order and
    // returns the advanced generator. The first database error stops the loop and is thrown; the
    // caller's transaction then drops the whole batch.
    [[nodiscard]] AccountGenerator writeThreads(Range indices, Connection& db) const;
    // Writes the thread with this index, its labels, messages, bodies and attachment.
    void writeThread(std::int64_t index, Connection& db);

    // Senders: three draws each.
    MailAddress person();
    MailAddress service();
    // Capitalised words with a full stop; one draw per word. `words` is at least 1.
    std::string sentence(std::int64_t words);

    Account account;
    SyntheticMailbox::Options options;
    SplitMix64 random;
    std::int64_t date;  // milliseconds since 1970; only ever decreases
    std::int64_t threadLabels = 0;
    std::int64_t messages = 0;
    std::int64_t bodies = 0;
    std::int64_t attachments = 0;
    MailAddress me;
    std::string meJSON;  // encoded once per account
};

}  // namespace velmo
