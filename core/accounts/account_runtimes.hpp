#pragma once
// The live side of every signed-in account, shared between the account runtime, the inbox
// source's closures and the content loader.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class GmailAPI;
class MailActionProvider;
class SyncEngine;

// One account's Gmail client, sync engine and action provider, made once and never changed.
struct AccountRuntime {
    std::shared_ptr<GmailAPI> gmail{};
    std::shared_ptr<SyncEngine> engine{};
    std::shared_ptr<MailActionProvider> actions{};
};

// The runtime of each account by account id. The lock is held for one look-up, insertion,
// removal or copy only, never while anything is awaited, so any thread may use the table.
class AccountRuntimes {
public:
    [[nodiscard]] std::optional<AccountRuntime> find(const std::string& accountID) const;
    // The account's runtime, made by `make` first when there is none; look-up and insertion
    // happen under one hold of the lock, so an account never gets two runtimes. `make` must not
    // touch the table.
    AccountRuntime findOrInsert(const std::string& accountID, const std::function<AccountRuntime()>& make);
    // The removed runtime, if there was one.
    std::optional<AccountRuntime> remove(const std::string& accountID);
    // Every runtime, by account id.
    [[nodiscard]] std::vector<AccountRuntime> all() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, AccountRuntime> table_;
};

}  // namespace velmo
