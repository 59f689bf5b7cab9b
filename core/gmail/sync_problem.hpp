#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/enums/raw_value.hpp"

namespace velmo {

class GmailError;

// A refusal of the mail provider that the user can understand and act on. Stored in the account
// row's `sync_error` and logged by its raw text, the case's name.
enum class SyncProblem {
    rateLimited,        // too many requests in a short time
    dailyLimit,         // the daily quota of the account or the application is used up
    blockedByAdmin,     // the account's organisation does not allow this application
    missingPermission,  // the sign-in did not grant the access the request needs
    apiNotEnabled,      // the Gmail interface is not enabled for the application's project
    refused,            // any other refusal
};

template <>
struct RawNames<SyncProblem> {
    static constexpr std::pair<SyncProblem, std::string_view> table[] = {
        {SyncProblem::rateLimited, "rateLimited"},
        {SyncProblem::dailyLimit, "dailyLimit"},
        {SyncProblem::blockedByAdmin, "blockedByAdmin"},
        {SyncProblem::missingPermission, "missingPermission"},
        {SyncProblem::apiNotEnabled, "apiNotEnabled"},
        {SyncProblem::refused, "refused"},
    };
};

// Gmail's reason words compared exactly, case included; an unknown or absent reason is `refused`.
[[nodiscard]] SyncProblem classifyProviderError(const std::optional<std::string>& reason) noexcept;

// The refusal a Gmail error stands for: throttling whatever wait it names, and a 403 by its
// reason; none for every other error, a refusal with another status included.
[[nodiscard]] std::optional<SyncProblem> syncProblemFromGmail(const GmailError& error) noexcept;

}  // namespace velmo
