#include "core/gmail/gmail_call_limits.hpp"

#include <algorithm>
#include <limits>

namespace velmo {
namespace {

using LimitedMethod = GmailCost::Method;

// Room above a known size: Gmail's base64 may carry padding and its JSON a few more fields.
constexpr std::int64_t kKnownSizeSlack = 64 * 1024;
// What one call of a batch is given time for: a large thread or message with its bodies, or
// with its headers only.
constexpr std::int64_t kBatchWholeCallBytes = 256 * 1024;
constexpr std::int64_t kBatchCallBytes = 16 * 1024;

bool isLargeCall(GmailCost cost) {
    switch (cost.method()) {
        case LimitedMethod::threadsGet:
        case LimitedMethod::messagesGet:
        case LimitedMethod::messagesSend:
        case LimitedMethod::attachmentsGet: return true;
        default: return false;
    }
}

// `base` plus the time `bytes` take at `rate` bytes a second, saturating instead of overflowing.
std::chrono::milliseconds withTransferTime(std::chrono::milliseconds base, std::int64_t bytes, std::int64_t rate) {
    if (bytes <= 0 || rate <= 0) return base;
    const std::int64_t extra = bytes / rate * 1000 + bytes % rate * 1000 / rate;
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - base.count();
    return std::chrono::milliseconds(base.count() + std::min(extra, room));
}

}  // namespace

std::int64_t GmailCallLimits::maxAnswerBytes(GmailCost cost, std::optional<std::int64_t> expectedAnswerBytes) {
    switch (cost.method()) {
        case LimitedMethod::threadsGet:
        case LimitedMethod::messagesGet: return cost.full() ? kWholeMessageAnswerBytes : kHeadersAnswerBytes;
        case LimitedMethod::historyList: return kHistoryAnswerBytes;
        case LimitedMethod::attachmentsGet:
            if (expectedAnswerBytes && *expectedAnswerBytes >= 0 &&
                *expectedAnswerBytes <= kWholeMessageAnswerBytes - kKnownSizeSlack) {
                return *expectedAnswerBytes + *expectedAnswerBytes / 8 + kKnownSizeSlack;
            }
            return kWholeMessageAnswerBytes;
        default: return kSmallAnswerBytes;
    }
}

GmailExchangeLimits GmailCallLimits::call(GmailCost cost, std::int64_t requestBytes,
                                          std::optional<std::int64_t> expectedAnswerBytes) const {
    const std::int64_t answerBytes = maxAnswerBytes(cost, expectedAnswerBytes);
    if (!isLargeCall(cost)) return {.firstByte = smallFirstByte, .whole = smallWhole, .maxAnswerBytes = answerBytes};
    // A send is timed by the message it carries, an attachment by the bytes it brings.
    if (cost.method() == LimitedMethod::messagesSend) {
        return {.firstByte = withTransferTime(smallFirstByte, requestBytes, sendProcessingBytesPerSecond),
                .whole = withTransferTime(largeWhole, requestBytes, slowestBytesPerSecond),
                .maxAnswerBytes = answerBytes};
    }
    const std::int64_t carried = cost.method() == LimitedMethod::attachmentsGet ? answerBytes : 0;
    return {.firstByte = largeFirstByte,
            .whole = withTransferTime(largeWhole, carried, slowestBytesPerSecond),
            .maxAnswerBytes = answerBytes};
}

GmailExchangeLimits GmailCallLimits::batch(const std::vector<GmailCost>& costs, std::int64_t requestBytes) const {
    std::int64_t answerBytes = 0;
    // A batch of many whole threads is long on a slow link: each call adds the time of a large
    // answer of its kind, so such a batch is not cut off every time it is tried.
    std::int64_t carried = requestBytes;
    for (const GmailCost cost : costs) {
        answerBytes = std::min(kBatchAnswerBytes, answerBytes + maxAnswerBytes(cost, std::nullopt));
        carried = std::min(kBatchAnswerBytes, carried + (cost.full() ? kBatchWholeCallBytes : kBatchCallBytes));
    }
    return {.firstByte = largeFirstByte,
            .whole = withTransferTime(largeWhole, carried, slowestBytesPerSecond),
            .maxAnswerBytes = answerBytes};
}

}  // namespace velmo
