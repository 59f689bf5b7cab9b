#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/accounts/account_managing.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/synced_settings.hpp"

namespace velmo {

// The settings model of scripted runs and tests: accounts, capabilities and short names in memory,
// adding and signing in again through its account manager by the real model's rules, the open
// tray as a plain field. Main thread only.
class ScriptedSettingsModel final : public SettingsModel {
public:
    // Which operation last failed, until one of its kind succeeds.
    enum class FailureKind { addAccount, signIn };

    // The capabilities start as the manager's (none without one).
    explicit ScriptedSettingsModel(std::shared_ptr<AccountManaging> manager = nullptr);

    Observable<std::vector<AccountSummary>>& accounts() override { return accounts_; }
    Observable<AccountCapabilities>& accountCapabilities() override { return capabilities_; }
    Observable<std::optional<std::string>>& busyAccount() override { return busy_; }
    Observable<bool>& isAddingAccount() override { return adding_; }

    [[nodiscard]] asio::awaitable<void> addAccount() override;
    [[nodiscard]] asio::awaitable<void> reauthorize(std::string accountID) override;
    void toggleTray(Tray tray) override;
    [[nodiscard]] std::string shortName(const AccountSummary& account) const override;
    void setShortName(std::string_view name, const AccountSummary& account) override;

    std::optional<Tray> openTray{};
    SyncedSettings synced{};
    std::optional<FailureKind> failure{};

private:
    // Awaits the manager's operation and notes how it ended; a cancellation is no failure.
    [[nodiscard]] asio::awaitable<void> settle(asio::awaitable<void> operation, FailureKind kind);

    std::shared_ptr<AccountManaging> manager_;
    Observable<std::vector<AccountSummary>> accounts_{};
    Observable<AccountCapabilities> capabilities_{};
    Observable<std::optional<std::string>> busy_{};
    Observable<bool> adding_{false};
};

}  // namespace velmo
