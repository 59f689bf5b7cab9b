#pragma once
// The one account problem the thread list's notice card tells of, chosen from what the accounts
// controller and the inbox show. Pure: the card's view keeps the state and runs the actions.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/accounts/accounts_controller.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

// What the card's primary button does.
enum class AccountNoticeAction {
    retryFailure,  // the controller tries the failed attempt again
    signInAgain,   // the notice's account signs in again
    syncAll,       // every account syncs now
};

struct AccountNotice {
    std::string id;  // "failure.", "reauth." or "sync." followed by its key
    std::string title;
    std::string detail;
    std::string action;  // the primary button's title
    AccountNoticeAction perform = AccountNoticeAction::retryFailure;
    std::optional<std::string> accountID{};  // the account of a sign-in-again notice

    bool operator==(const AccountNotice&) const = default;
};

// What the notices read of the controller and the inbox model.
struct AccountNoticeInputs {
    std::optional<AccountsController::Failure> failure{};
    bool isSigningIn = false;
    bool canSignIn = false;                // the controller has mail that can sign in
    std::vector<AccountSummary> accounts{};  // the sidebar's, in its order
    bool listShowsThreads = false;         // the list area shows threads, not one of its states

    bool operator==(const AccountNoticeInputs&) const = default;
};

// The first sidebar account in error, only while the list shows threads.
[[nodiscard]] std::optional<AccountSummary> syncFailureCandidate(const AccountNoticeInputs& inputs);

// The notice that matters most: a failed sign-in, then an account needing a new sign-in, then an
// account whose sync failure has lasted (`lastingError` is its id); closed ones are skipped.
[[nodiscard]] std::optional<AccountNotice> currentNotice(const AccountNoticeInputs& inputs,
                                                         const std::optional<std::string>& lastingError,
                                                         const std::set<std::string>& dismissed);

// The ids of the sign-in-again and sync notices whose problem exists now, lasting or not.
[[nodiscard]] std::set<std::string> applicableNoticeIDs(const AccountNoticeInputs& inputs);

// Whether a notice id is a failure's, which closing clears at the controller.
[[nodiscard]] bool isFailureNoticeID(const std::string& id) noexcept;

}  // namespace velmo
