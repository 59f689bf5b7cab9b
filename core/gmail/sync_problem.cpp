#include "core/gmail/sync_problem.hpp"

#include "core/gmail/gmail_error.hpp"

#include <string_view>
#include <utility>

namespace velmo {
namespace {

// Gmail words the same refusal differently in its REST and its newer error formats.
constexpr std::pair<std::string_view, SyncProblem> kReasons[] = {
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
};

}  // namespace

SyncProblem classifyProviderError(const std::optional<std::string>& reason) noexcept {
    if (!reason) return SyncProblem::refused;
    for (const auto& [word, problem] : kReasons) {
        if (*reason == word) return problem;
    }
    return SyncProblem::refused;
}

std::optional<SyncProblem> syncProblemFromGmail(const GmailError& error) noexcept {
    constexpr int kForbidden = 403;
    switch (error.which()) {
        case GmailError::Case::rateLimited: return SyncProblem::rateLimited;
        case GmailError::Case::api:
            if (error.status() == kForbidden) return classifyProviderError(error.reason());
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace velmo
