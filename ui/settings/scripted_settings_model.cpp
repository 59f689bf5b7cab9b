/*
 * Runs account operations through an optional manager and shows their progress in observables.
 * Each operation checks its guard, sets its flag, awaits settle and clears the flag; settle turns
 * the outcome into `failure` instead of letting an exception out. Tray and short names are plain
 * in-memory state.
 */
#include "ui/settings/scripted_settings_model.hpp"

#include <exception>

#include "platform/async/cancellation.hpp"
#include "ui/settings/account_names.hpp"

namespace velmo {

ScriptedSettingsModel::ScriptedSettingsModel(std::shared_ptr<AccountManaging> manager) : manager_(std::move(manager)) {
    if (manager_) capabilities_.set(manager_->capabilities());
}

asio::awaitable<void> ScriptedSettingsModel::addAccount() {
    // The capability is asked of the manager each time, not read from capabilities_, which was
    // filled once at construction.
    if (!manager_ || !manager_->capabilities().contains(AccountCapabilities::add()) || adding_.get()) co_return;
    adding_.set(true);
    co_await settle(manager_->addAccount(), FailureKind::addAccount);
    adding_.set(false);
}

asio::awaitable<void> ScriptedSettingsModel::reauthorize(std::string accountID) {
    // One sign-in runs at a time for all accounts: while "1" is busy, a call for "2" returns at
    // once.
    if (!manager_ || !manager_->capabilities().contains(AccountCapabilities::reauthorize()) || busy_.get()) co_return;
    busy_.set(accountID);
    co_await settle(manager_->signInAgain(accountID), FailureKind::signIn);
    busy_.set(std::nullopt);
}

asio::awaitable<void> ScriptedSettingsModel::settle(asio::awaitable<void> operation, FailureKind kind) {
    std::exception_ptr error;
    try {
        co_await std::move(operation);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // Success clears a failure of its own kind only: after a failed sign-in, adding an account
        // successfully leaves signIn in place. A cancellation changes nothing either way.
        if (failure == kind) failure.reset();
    } else if (!isCancellation(error)) {
        failure = kind;
    }
}

void ScriptedSettingsModel::toggleTray(Tray tray) {
    if (openTray == tray) {
        openTray.reset();
    } else {
        openTray = std::move(tray);
    }
}

std::string ScriptedSettingsModel::shortName(const AccountSummary& account) const {
    return storedShortName(synced, account);
}

void ScriptedSettingsModel::setShortName(std::string_view name, const AccountSummary& account) {
    storeShortName(synced, name, account);
}

}  // namespace velmo
