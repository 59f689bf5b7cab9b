#include "ui/accounts/account_row_state.hpp"

namespace velmo {
namespace {

std::string_view statusLine(AccountSyncState state, bool isBusy) {
    if (isBusy) return "Working";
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
    const bool isBusy = busyAccount == account.id;
    const bool needsAttention =
        account.syncState == AccountSyncState::needsReauth || account.syncState == AccountSyncState::error;
    return {
        statusLine(account.syncState, isBusy),
        needsAttention ? ColorToken::textSecondary : ColorToken::textTertiary,
        account.syncState == AccountSyncState::needsReauth && capabilities.contains(AccountCapabilities::reauthorize()),
        isBusy,
    };
}

AddAccountLine addAccountLine(AccountCapabilities capabilities, bool isAddingAccount, bool signInIsOff) {
    const bool canAdd = capabilities.contains(AccountCapabilities::add());
    AddAccountLine line{isAddingAccount ? "Adding account" : "Add account", canAdd && !isAddingAccount};
    if (!canAdd) {
        line.explanation = signInIsOff ? "Sign-in is off in this launch, which runs on invented mail."
                                       : "This build has no Google client ID, so it cannot sign in.";
    }
    return line;
}

}  // namespace velmo
