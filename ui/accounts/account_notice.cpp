/*
 * Picks at most one notice from a snapshot of the inputs and keeps no state of its own. Two
 * candidate functions each name one account with a problem; currentNotice ranks them below a
 * failure, and applicableNoticeIDs lists their ids. Both build ids from the same prefixes, which
 * must stay alike for a closed id to be matched with its problem.
 */
#include "ui/accounts/account_notice.hpp"

#include "ui/mailbox/sidebar_snapshot.hpp"

namespace velmo {
namespace {

constexpr std::string_view kFailurePrefix = "failure.";

// The sidebar's rule for the account needing a new sign-in, only when something can sign in.
std::optional<AccountSummary> reauthCandidate(const AccountNoticeInputs& inputs) {
    if (!inputs.canSignIn) return std::nullopt;
    // A snapshot holding just the accounts is enough to ask the sidebar's own rule.
    SidebarSnapshot snapshot;
    snapshot.accounts = inputs.accounts;
    return snapshot.accountNeedingReauth();
}

}  // namespace

std::optional<AccountSummary> syncFailureCandidate(const AccountNoticeInputs& inputs) {
    if (!inputs.listShowsThreads) return std::nullopt;
    for (const AccountSummary& account : inputs.accounts) {
        if (account.syncState == AccountSyncState::error) return account;
    }
    return std::nullopt;
}

std::optional<AccountNotice> currentNotice(const AccountNoticeInputs& inputs,
                                           const std::optional<std::string>& lastingError,
                                           const std::set<std::string>& dismissed) {
    // Comes before the sign-in check and ignores `dismissed`, so a failure shows even while a
    // sign-in runs and goes only when the input is cleared.
    if (const auto& failure = inputs.failure) {
        return AccountNotice{std::string(kFailurePrefix) + failure->title, failure->title, failure->detail, "Try again",
                             AccountNoticeAction::retryFailure};
    }
    if (inputs.isSigningIn) return std::nullopt;
    if (const auto account = reauthCandidate(inputs)) {
        std::string id = "reauth." + account->id;
        // A closed sign-in notice falls through, so a sync failure can still show.
        if (!dismissed.contains(id)) {
            return AccountNotice{std::move(id), account->email + " needs you to sign in again.",
                                 "Its mail stays here. New mail arrives once you have signed in.", "Sign in again",
                                 AccountNoticeAction::signInAgain, account->id};
        }
    }
    // Only the first account in error is compared: with ann and bob both failing and bob as the
    // lasting one, nothing shows.
    if (const auto account = syncFailureCandidate(inputs); account && lastingError == account->id) {
        std::string id = "sync." + account->id;
        if (!dismissed.contains(id)) {
            return AccountNotice{std::move(id), syncFailureLine(account->email),
                                 "Saved mail still shows. Velmo keeps trying.", "Try again",
                                 AccountNoticeAction::syncAll};
        }
    }
    return std::nullopt;
}

// Neither closing, a running sign-in nor the lasting error counts here, so an id stays listed
// while its notice is hidden.
std::set<std::string> applicableNoticeIDs(const AccountNoticeInputs& inputs) {
    std::set<std::string> ids;
    if (const auto account = reauthCandidate(inputs)) ids.insert("reauth." + account->id);
    if (const auto account = syncFailureCandidate(inputs)) ids.insert("sync." + account->id);
    return ids;
}

bool isFailureNoticeID(const std::string& id) noexcept { return id.starts_with(kFailurePrefix); }

}  // namespace velmo
