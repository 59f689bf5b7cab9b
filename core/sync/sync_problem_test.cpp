/*
 * Pins the mapping from Gmail's reason words to the app's problems with a table of exact inputs.
 * Several words may share one problem, and near misses such as a trailing space must fall through
 * to the general refusal.
 */
#include "core/sync/sync_problem.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo {
namespace {

TEST(SyncProblem, ClassifiesGmailReasonsExactly) {
    const struct {
        // Optional, so that an absent reason and an empty one are separate rows, though both
        // expect the same result.
        std::optional<std::string> reason;
        SyncProblem expected;
    } cases[] = {
        {"rateLimitExceeded", SyncProblem::rateLimited},
        {"userRateLimitExceeded", SyncProblem::rateLimited},
        {"RATE_LIMIT_EXCEEDED", SyncProblem::rateLimited},
        {"dailyLimitExceeded", SyncProblem::dailyLimit},
        {"dailyLimitExceededUnreg", SyncProblem::dailyLimit},
        {"quotaExceeded", SyncProblem::dailyLimit},
        {"domainPolicy", SyncProblem::blockedByAdmin},
        {"insufficientPermissions", SyncProblem::missingPermission},
        {"ACCESS_TOKEN_SCOPE_INSUFFICIENT", SyncProblem::missingPermission},
        {"accessNotConfigured", SyncProblem::apiNotEnabled},
        {"SERVICE_DISABLED", SyncProblem::apiNotEnabled},
        // Case matters, and so does every character.
        {"ratelimitexceeded", SyncProblem::refused},
        {"domainPolicy ", SyncProblem::refused},
        {"forbidden", SyncProblem::refused},
        {"", SyncProblem::refused},
        {std::nullopt, SyncProblem::refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyProviderError(c.reason), c.expected) << c.reason.value_or("<none>");
    }
}

}  // namespace
}  // namespace velmo
