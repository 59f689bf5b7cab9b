/*
 * Account operations pass the model's guards for manager, capability and an operation already
 * under way, set a progress observable, and then await the manager's coroutine in one shared step
 * that turns its outcome into `failure`. Tests steer the manager through its public gate and error
 * and read its counters and lists afterwards, while the model's tray, short names and failure are
 * plain public state. The model publishes the capabilities it found at construction, but its
 * guards ask the manager again on each call.
 */
#pragma once
// Test fixture: a settings model that keeps its accounts, capabilities and short names in memory
// and drives a scripted account manager, with the add and sign-in rules of the real one.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/cancellation.hpp"
#include "ui/accounts/account_managing.hpp"
#include "ui/settings/account_names.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

// Records the operations it is asked for; each awaits `gate` first (none: returns at once) and
// then throws `error` when one is set.
class ScriptedAccountManager final : public AccountManaging {
public:
    [[nodiscard]] AccountCapabilities capabilities() const override { return granted; }
    // An awaitable's body starts when it is first awaited, so `adds` counts operations that ran,
    // not calls whose result was dropped.
    asio::awaitable<void> addAccount() override {
        adds += 1;
        co_await pass();
    }
    asio::awaitable<void> signInAgain(std::string accountID) override {
        signIns.push_back(std::move(accountID));
        co_await pass();
    }
    asio::awaitable<void> remove(std::string accountID) override {
        removals.push_back(std::move(accountID));
        co_await pass();
    }
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string&) const override {
        return nullptr;
    }

    AccountCapabilities granted = AccountCapabilities::add() | AccountCapabilities::reauthorize();
    std::function<asio::awaitable<void>()> gate{};
    std::exception_ptr error{};
    int adds = 0;
    std::vector<std::string> signIns;
    std::vector<std::string> removals;

private:
    // `error` is read after the gate, so a test can hold an operation open and decide its failure
    // while it waits.
    asio::awaitable<void> pass() {
        if (gate) co_await gate();
        if (error) std::rethrow_exception(error);
    }
};

class ScriptedSettingsModel final : public SettingsModel {
public:
    enum class FailureKind { addAccount, signIn };

    explicit ScriptedSettingsModel(std::shared_ptr<AccountManaging> manager = nullptr) : manager_(std::move(manager)) {
        if (manager_) capabilities_.set(manager_->capabilities());
    }

    Observable<std::vector<AccountSummary>>& accounts() override { return accounts_; }
    Observable<AccountCapabilities>& accountCapabilities() override { return capabilities_; }
    Observable<std::optional<std::string>>& busyAccount() override { return busy_; }
    Observable<bool>& isAddingAccount() override { return adding_; }

    asio::awaitable<void> addAccount() override {
        if (!manager_ || !manager_->capabilities().contains(AccountCapabilities::add()) || adding_.get()) co_return;
        adding_.set(true);
        // `settle` swallows what the operation throws, so the flag is lowered after a failure or a
        // cancellation too.
        co_await settle(manager_->addAccount(), FailureKind::addAccount);
        adding_.set(false);
    }
    asio::awaitable<void> reauthorize(std::string accountID) override {
        // `busy_` holds one ID for the whole model, so a sign-in for a second account is also
        // refused while the first one runs.
        if (!manager_ || !manager_->capabilities().contains(AccountCapabilities::reauthorize()) || busy_.get()) {
            co_return;
        }
        busy_.set(accountID);
        co_await settle(manager_->signInAgain(accountID), FailureKind::signIn);
        busy_.set(std::nullopt);
    }
    // The same tray toggled twice is open and then closed again; a different tray replaces the
    // open one, since a single optional holds the state.
    void toggleTray(Tray tray) override {
        if (openTray == tray) {
            openTray.reset();
        } else {
            openTray = std::move(tray);
        }
    }
    [[nodiscard]] std::string shortName(const AccountSummary& account) const override {
        return storedShortName(synced, account);
    }
    void setShortName(std::string_view name, const AccountSummary& account) override {
        storeShortName(synced, name, account);
    }

    std::optional<Tray> openTray{};
    SyncedSettings synced{};
    std::optional<FailureKind> failure{};

private:
    // A success clears only a failure of its own kind: after a failed sign-in, a successful add
    // leaves `signIn` standing. A cancellation counts as neither and leaves `failure` as it was.
    asio::awaitable<void> settle(asio::awaitable<void> operation, FailureKind kind) {
        std::exception_ptr error;
        try {
            co_await std::move(operation);
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            if (failure == kind) failure.reset();
        } else if (!isCancellation(error)) {
            failure = kind;
        }
    }

    std::shared_ptr<AccountManaging> manager_;
    Observable<std::vector<AccountSummary>> accounts_{};
    Observable<AccountCapabilities> capabilities_{};
    Observable<std::optional<std::string>> busy_{};
    Observable<bool> adding_{false};
};

}  // namespace velmo
