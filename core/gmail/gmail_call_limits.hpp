#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/gmail/gmail_cost.hpp"

namespace velmo {

// What one exchange of a call may take. `firstByte` is the exchange's idle time-out: the answer's
// first byte comes within it once the request is out, and no later pause is longer. `whole`
// bounds the exchange from connecting to the last byte, so an answer that keeps dripping ends
// too. `maxAnswerBytes` bounds the answer once its content encoding is undone.
struct GmailExchangeLimits {
    std::chrono::milliseconds firstByte{};
    std::chrono::milliseconds whole{};
    std::int64_t maxAnswerBytes = 0;

    bool operator==(const GmailExchangeLimits&) const = default;
};

// The limits of every call, by what it is and how large it is. A Gmail that accepts connections
// and never answers is met within one call's deadline, not after one long idle time-out per try,
// and no answer grows past what its call can need. The members hold the shipped values; tests
// shorten them.
struct GmailCallLimits {
    // A JSON call of a few kilobytes: a label change, a list or history page, the profile.
    std::chrono::milliseconds smallFirstByte{std::chrono::seconds(8)};
    std::chrono::milliseconds smallWhole{std::chrono::seconds(30)};
    // A thread or message fetch, a batch, an attachment: Gmail takes longer to start them, and
    // they carry more. A send waits smallFirstByte for its answer, and more for a large message.
    std::chrono::milliseconds largeFirstByte{std::chrono::seconds(20)};
    std::chrono::milliseconds largeWhole{std::chrono::seconds(120)};
    // The slowest link a whole deadline allows for: a send's message and an attachment's bytes
    // get their time at this rate on top of largeWhole.
    std::int64_t slowestBytesPerSecond = 32 * 1024;
    // How fast Gmail takes in a message it was sent before it answers: a send's first byte gets
    // this time for its message on top of smallFirstByte (the upload itself counts as activity).
    std::int64_t sendProcessingBytesPerSecond = 1024 * 1024;

    // The most a call's answer holds, decoded: a label, list or history answer, a send's
    // receipt; a thread or message without and with its bodies; all the calls of one batch.
    static constexpr std::int64_t kSmallAnswerBytes = std::int64_t{4} << 20;
    static constexpr std::int64_t kHistoryAnswerBytes = std::int64_t{16} << 20;
    static constexpr std::int64_t kHeadersAnswerBytes = std::int64_t{2} << 20;
    // A raw message of Gmail's largest size, 35 MB, in base64 with its JSON around it.
    static constexpr std::int64_t kWholeMessageAnswerBytes = std::int64_t{64} << 20;
    static constexpr std::int64_t kBatchAnswerBytes = std::int64_t{128} << 20;

    // The limits of one plain call: `requestBytes` is the body it sends, `expectedAnswerBytes`
    // the answer's size when it is known ahead (an attachment's, from its part), which then
    // bounds the answer with a margin.
    [[nodiscard]] GmailExchangeLimits call(GmailCost cost, std::int64_t requestBytes,
                                           std::optional<std::int64_t> expectedAnswerBytes) const;
    // The limits of one batch POST carrying these calls.
    [[nodiscard]] GmailExchangeLimits batch(const std::vector<GmailCost>& costs, std::int64_t requestBytes) const;

    // The most the answer of `cost` may hold, decoded, as call() bounds it.
    [[nodiscard]] static std::int64_t maxAnswerBytes(GmailCost cost, std::optional<std::int64_t> expectedAnswerBytes);

    bool operator==(const GmailCallLimits&) const = default;
};

}  // namespace velmo
