#pragma once
#include <optional>
#include <string>

namespace velmo {

// Why Gmail refused an account's requests, read from the reason of its error body.
enum class SyncProblem {
    rateLimited,
    dailyLimit,
    blockedByAdmin,
    missingPermission,
    apiNotEnabled,
    refused,
};

// Gmail's reason words compared exactly, case included; an unknown or absent reason is `refused`.
[[nodiscard]] SyncProblem classifyProviderError(const std::optional<std::string>& reason) noexcept;

}  // namespace velmo
