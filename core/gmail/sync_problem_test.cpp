#include "core/gmail/sync_problem.hpp"

#include "core/gmail/gmail_error.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace velmo {
namespace {

TEST(SyncProblem, ClassifiesGmailReasonsExactly) {
    const struct {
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

TEST(SyncProblem, ReadsOnlyItsOwnRawTexts) {
    for (const SyncProblem problem : allCases<SyncProblem>()) {
        EXPECT_EQ(fromRaw<SyncProblem>(rawValue(problem)), problem);
    }
    EXPECT_EQ(rawValue(SyncProblem::apiNotEnabled), "apiNotEnabled");
    EXPECT_EQ(fromRaw<SyncProblem>("RateLimited"), std::nullopt);
    EXPECT_EQ(fromRaw<SyncProblem>("failed"), std::nullopt);
}

TEST(SyncProblem, IsAProviderRefusalOnlyForThrottlingAndForbidden) {
    using namespace std::chrono_literals;
    const struct {
        const char* name;
        GmailError error;
        std::optional<SyncProblem> expected;
    } cases[] = {
        {"throttled without a wait", GmailError::rateLimited(std::nullopt), SyncProblem::rateLimited},
        {"throttled with a wait", GmailError::rateLimited(20s), SyncProblem::rateLimited},
        {"403 by its reason", GmailError::api(403, "rateLimitExceeded", std::nullopt), SyncProblem::rateLimited},
        {"403 for an admin policy", GmailError::api(403, "domainPolicy", "denied"), SyncProblem::blockedByAdmin},
        {"403 without a reason", GmailError::api(403, std::nullopt, std::nullopt), SyncProblem::refused},
        {"429 is no refusal, whatever its reason", GmailError::api(429, "rateLimitExceeded", std::nullopt),
         std::nullopt},
        {"400", GmailError::api(400, "failedPrecondition", std::nullopt), std::nullopt},
        {"server", GmailError::server(403), std::nullopt},
        {"needs reauth", GmailError::needsReauth(), std::nullopt},
        {"offline", GmailError::offline(), std::nullopt},
        {"not found", GmailError::notFound(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(syncProblemFromGmail(c.error), c.expected);
    }
}

}  // namespace
}  // namespace velmo
