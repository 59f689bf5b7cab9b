/*
 * Maps sync state, busy account, capabilities and sign-in setup to plain display values, and keeps
 * no state. A row's text, colour and button are worked out separately: work on the account
 * replaces the text, while colour and button go on following the account. The add line depends on
 * the add capability, and the setup is consulted only when that is missing.
 */
#include "ui/accounts/account_row_state.hpp"

namespace velmo {
namespace {

// The order of the tests decides: busy beats everything, and the unreachable flag replaces only
// idle, so a running initial or delta step keeps its own text. The views returned point at
// literals and outlive the call.
std::string_view statusLine(AccountSyncState state, bool cannotReachGmail, bool isBusy) {
    if (isBusy) return "Working";
    // A step that could not reach Gmail leaves the state idle; the row must not call that up to date.
    if (cannotReachGmail && state == AccountSyncState::idle) return "Couldn’t reach this account";
    switch (state) {
        case AccountSyncState::initial:
            return "Getting mail";
        case AccountSyncState::delta:
            return "Checking for mail";
        case AccountSyncState::needsReauth:
            return "Needs you to sign in again";
        case AccountSyncState::error:
            return "Couldn’t reach this account";
        case AccountSyncState::idle:
            break;
    }
    return "Up to date";
}

}  // namespace

AccountRowState accountRowState(const AccountSummary& account, const std::optional<std::string>& busyAccount,
                                AccountCapabilities capabilities) {
    // An unset busyAccount equals no id, so no row is busy then.
    const bool isBusy = busyAccount == account.id;
    // Wider than the text's rule: cannotReachGmail raises the colour in any state, so delta with
    // the flag reads "Checking for mail" in textSecondary.
    const bool needsAttention = account.syncState == AccountSyncState::needsReauth ||
                                account.syncState == AccountSyncState::error || account.cannotReachGmail;
    return {
        statusLine(account.syncState, account.cannotReachGmail, isBusy),
        needsAttention ? ColorToken::textSecondary : ColorToken::textTertiary,
        account.syncState == AccountSyncState::needsReauth && capabilities.contains(AccountCapabilities::reauthorize()),
        isBusy,
    };
}

namespace {

std::string_view whySignInIsImpossible(SignInSetup setup) {
    switch (setup) {
        case SignInSetup::offInLaunch:
            return "Sign-in is off in this launch, which runs on invented mail.";
        case SignInSetup::noClientID:
            return "This build has no Google client ID, so it cannot sign in. Set VELMO_OAUTH_CLIENT_ID to a Google "
                   "desktop client’s ID in velmo.conf beside the program (as config/velmo.conf.example shows) or in "
                   "the environment.";
        case SignInSetup::notGoogleClientID:
            return "The Google client ID of this build is not one Google gives out, so it cannot sign in. "
                   "VELMO_OAUTH_CLIENT_ID, in velmo.conf beside the program or in the environment, must end in "
                   ".apps.googleusercontent.com.";
        case SignInSetup::noMailDatabase:
            return "The mail database could not be opened, so no account can be added.";
        // The setup can be ready while the add capability is missing; the general sentence below
        // then stands in for a cause.
        case SignInSetup::ready:
            break;
    }
    return "Adding accounts is not possible in this launch.";
}

}  // namespace

AddAccountLine addAccountLine(AccountCapabilities capabilities, bool isAddingAccount, SignInSetup setup) {
    const bool canAdd = capabilities.contains(AccountCapabilities::add());
    AddAccountLine line{isAddingAccount ? "Adding account" : "Add account", canAdd && !isAddingAccount};
    // A line that is off only because an account is being added gets no explanation.
    if (!canAdd) line.explanation = whySignInIsImpossible(setup);
    return line;
}

}  // namespace velmo
