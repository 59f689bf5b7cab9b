#pragma once
// What the settings window's accounts page reads and drives of the settings model. Main thread
// only.
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/accounts/account_capabilities.hpp"
#include "ui/observation/observable.hpp"
#include "ui/values/account_summary.hpp"

namespace velmo {

class SettingsModel {
public:
    // A tray of the settings window and what it is about.
    struct Tray {
        enum class Kind { removeAccount };
        Kind kind = Kind::removeAccount;
        std::string accountID{};

        [[nodiscard]] static Tray removeAccount(std::string accountID) {
            return {Kind::removeAccount, std::move(accountID)};
        }
        bool operator==(const Tray&) const = default;
    };

    virtual ~SettingsModel() = default;

    // The accounts the settings show, in their order.
    [[nodiscard]] virtual Observable<std::vector<AccountSummary>>& accounts() = 0;
    [[nodiscard]] virtual Observable<AccountCapabilities>& accountCapabilities() = 0;
    // The account an operation (a new sign-in) runs on.
    [[nodiscard]] virtual Observable<std::optional<std::string>>& busyAccount() = 0;
    [[nodiscard]] virtual Observable<bool>& isAddingAccount() = 0;

    // Adds an account through the account manager when it can and no add runs.
    [[nodiscard]] virtual asio::awaitable<void> addAccount() = 0;
    // Signs the account in again, marking it busy meanwhile, when it can and no account is busy.
    [[nodiscard]] virtual asio::awaitable<void> reauthorize(std::string accountID) = 0;
    // Opens the tray, or closes it when the same tray is open.
    virtual void toggleTray(Tray tray) = 0;

    // The name stored for the account's address, else its own short name, else empty.
    [[nodiscard]] virtual std::string shortName(const AccountSummary& account) const = 0;
    // Stores the name trimmed, under the account's normalized address.
    virtual void setShortName(std::string_view name, const AccountSummary& account) = 0;
};

}  // namespace velmo
