#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/store/sync_state.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// An account's sync state as the interface shows it: the core's cases with their raw texts.
using AccountSyncState = SyncState;

// A provider problem that holds an account's sync back. Raw texts are the case names; the case
// list (`allCases<AccountSyncIssue>()`) is the table's order.
enum class AccountSyncIssue { rateLimited, dailyLimit, blockedByAdmin, missingPermission, apiNotEnabled, refused };

template <>
struct RawNames<AccountSyncIssue> {
    static constexpr std::pair<AccountSyncIssue, std::string_view> table[] = {
        {AccountSyncIssue::rateLimited, "rateLimited"},
        {AccountSyncIssue::dailyLimit, "dailyLimit"},
        {AccountSyncIssue::blockedByAdmin, "blockedByAdmin"},
        {AccountSyncIssue::missingPermission, "missingPermission"},
        {AccountSyncIssue::apiNotEnabled, "apiNotEnabled"},
        {AccountSyncIssue::refused, "refused"},
    };
};

// The sentence the inbox's sync line shows for the issue.
[[nodiscard]] std::string_view line(AccountSyncIssue issue) noexcept;

// "Couldn’t sync ann@example.com.": the account notice and the inbox's status line tell of an
// account whose last sync step failed in the same words.
[[nodiscard]] std::string syncFailureLine(std::string_view email);

// An account as the sidebar, the notices and the account switcher show it; identified by `id`.
struct AccountSummary {
    std::string id{};
    std::string email{};
    std::optional<std::string> shortName{};  // a name the user gave the account
    AccountSyncState syncState = AccountSyncState::idle;
    std::int64_t unreadCount = 0;
    std::optional<AccountSyncIssue> syncIssue{};
    // The last sync step could not reach Gmail (a refused or unreachable server, no network):
    // the mail shown is the saved mail, and what is sent waits.
    bool cannotReachGmail = false;

    // The short name when there is one (even an empty one), else the address.
    [[nodiscard]] const std::string& title() const noexcept { return shortName ? *shortName : email; }
    // The short name when there is one, else the first label of the address's domain: the part
    // after the last "@", cut at its first "."; empty pieces are skipped, and where none is left
    // the whole address stands.
    [[nodiscard]] std::string label() const;

    bool operator==(const AccountSummary&) const = default;
};

// Each account's label by id, told apart where two would read alike: each of those whose label comes
// from its address (no short name) reads its whole domain instead, or its whole address where the
// domains are alike too, so ann@example.com and ann@example.org read "example.com" and "example.org".
// A short name the user gave stays as it is.
[[nodiscard]] std::map<std::string, std::string> distinctLabels(const std::vector<AccountSummary>& accounts);

}  // namespace velmo

template <>
struct std::hash<velmo::AccountSummary> {
    std::size_t operator()(const velmo::AccountSummary& account) const noexcept;
};
