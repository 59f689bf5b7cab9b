#pragma once
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/accounts/account_managing.hpp"

namespace velmo {

// The account manager of scripted runs: it grants what it is told, records the operations it is
// asked for, lets each wait at `gate` (none: returns at once) and then throws `error` when one is
// set. Main thread only.
class ScriptedAccountManager final : public AccountManaging {
public:
    [[nodiscard]] AccountCapabilities capabilities() const override { return granted; }
    [[nodiscard]] asio::awaitable<void> addAccount() override;
    [[nodiscard]] asio::awaitable<void> signInAgain(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID) override;
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const override;

    AccountCapabilities granted = AccountCapabilities::add() | AccountCapabilities::reauthorize();
    std::function<asio::awaitable<void>()> gate{};
    std::exception_ptr error{};
    int adds = 0;
    std::vector<std::string> signIns;
    std::vector<std::string> removals;
    // The Gmail signatures it reads, by account id; an account without one has none to import.
    std::map<std::string, std::shared_ptr<GmailSignatureReading>> signatureReaders;

private:
    [[nodiscard]] asio::awaitable<void> pass();
};

}  // namespace velmo
