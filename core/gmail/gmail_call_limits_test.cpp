#include "core/gmail/gmail_call_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using LimitsCaseMethod = GmailCost::Method;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

TEST(GmailCallLimits, BoundsEachCallByWhatItCanNeed) {
    const GmailCallLimits limits;
    const struct {
        const char* name;
        GmailCost cost;
        std::int64_t requestBytes;
        std::optional<std::int64_t> expected;
        GmailExchangeLimits limited;
    } cases[] = {
        {"a label change", LimitsCaseMethod::threadsModify, 80, std::nullopt, {8s, 30s, 4 * kMiB}},
        {"a list page", LimitsCaseMethod::threadsList, 0, std::nullopt, {8s, 30s, 4 * kMiB}},
        {"a history page", LimitsCaseMethod::historyList, 0, std::nullopt, {8s, 30s, 16 * kMiB}},
        {"a thread's headers", GmailCost(LimitsCaseMethod::threadsGet, false), 0, std::nullopt, {20s, 120s, 2 * kMiB}},
        {"a whole message", GmailCost(LimitsCaseMethod::messagesGet, true), 0, std::nullopt, {20s, 120s, 64 * kMiB}},
        // 3.2 MB: 3.125 s for Gmail to take it in, 100 s at 32 KB a second over the two minutes.
        {"a send, timed by its message", LimitsCaseMethod::messagesSend, 3'276'800, std::nullopt,
         {11125ms, 220s, 4 * kMiB}},
        // 2 MB known ahead: an eighth and 64 KB more may come, all timed at 32 KB a second.
        {"an attachment of a known size", LimitsCaseMethod::attachmentsGet, 0, 2 * kMiB,
         {20s, 120s + 74s, 2 * kMiB + kMiB / 4 + 64 * 1024}},
        {"an attachment of no known size", LimitsCaseMethod::attachmentsGet, 0, std::nullopt, {20s, 120s + 2048s, 64 * kMiB}},
        {"an attachment said to be larger than any message", LimitsCaseMethod::attachmentsGet, 0, 1000 * kMiB,
         {20s, 120s + 2048s, 64 * kMiB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(limits.call(c.cost, c.requestBytes, c.expected), c.limited);
    }
}

TEST(GmailCallLimits, BoundsABatchByItsCallsUpToOneCeiling) {
    const GmailCallLimits limits;
    // Three headers-only fetches: 48 KB of answer time at 32 KB a second, and the request's 1.5 s.
    const std::vector<GmailCost> headers(3, GmailCost(LimitsCaseMethod::threadsGet, false));
    EXPECT_EQ(limits.batch(headers, 49'152), (GmailExchangeLimits{20s, 120s + 1500ms + 1500ms, 6 * kMiB}));
    // Fifty whole threads: 12.5 MB of answer time, and no more answer than the ceiling.
    const std::vector<GmailCost> whole(50, GmailCost(LimitsCaseMethod::threadsGet, true));
    EXPECT_EQ(limits.batch(whole, 0), (GmailExchangeLimits{20s, 120s + 400s, GmailCallLimits::kBatchAnswerBytes}));
}

}  // namespace
}  // namespace velmo
