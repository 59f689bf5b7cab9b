#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/settingssync/store_sync_name.hpp"
#include "core/settingssync/sync_local_side.hpp"
#include "core/store/system_labels.hpp"

namespace velmo {

class Connection;

// The icon names a space may carry, which the interface owns: a space arriving with another
// keeps the icon it has, or takes `fallback` when it is new.
struct SyncSpaceIcons {
    std::set<std::string, std::less<>> names;
    std::string fallback;

    // Also the empty name, which spaces made from labels carry on every device.
    [[nodiscard]] bool accepts(std::string_view icon) const;
};

// The mail database as one round's merge sees it, over the connection of the round's write
// transaction: the synced documents it holds, their values, and the writes of cloud values.
// Every operation throws only the database's errors.
class StoreSyncSide final : public SyncLocalSide {
public:
    // `now`: milliseconds since 1970 of the round, the `updated_at` of what it writes.
    StoreSyncSide(Connection& db, SystemLabels labels, const SyncSpaceIcons& icons, std::int64_t now);

    // "spaces", "senders", then per account, by ascending hash: exceptions, labels, snoozes,
    // threads, notes; a space therefore arrives before the exceptions that name it.
    std::vector<std::string> documentNames() override;
    // Empty for a name that does not parse and for an account not on this computer.
    std::map<std::string, std::string> localValues(const std::string& document) override;
    // True settles the entry: applied, or unreadable and never to be offered again. False keeps it
    // pending: an account, label or space not on this computer yet.
    bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) override;

    // Entry-key hash of each account's address to its id; the first row read keeps a hash.
    [[nodiscard]] const std::map<std::string, std::string>& accounts() const noexcept { return accounts_; }

private:
    [[nodiscard]] std::optional<std::string> accountOf(const StoreSyncName& name) const;

    bool applySpace(const std::optional<std::string>& value, const std::string& spaceID);
    bool applySender(const std::optional<std::string>& value, const std::string& email);
    bool applyException(const std::optional<std::string>& value, const std::string& entry, const std::string& accountID);
    bool applyLabel(const std::optional<std::string>& value, const std::string& name, const std::string& accountID);
    bool applySnooze(const std::optional<std::string>& value, const std::string& threadID, const std::string& accountID);
    bool applyThread(const std::optional<std::string>& value, const std::string& threadID, const std::string& accountID);
    bool applyNote(const std::optional<std::string>& value, const std::string& entry, const std::string& accountID);

    Connection& db_;
    SystemLabels labels_;
    const SyncSpaceIcons& icons_;
    std::int64_t now_;
    std::map<std::string, std::string> accounts_;
};

}  // namespace velmo
