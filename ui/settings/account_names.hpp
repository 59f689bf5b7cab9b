#pragma once
// The short names users give their accounts, kept in the synced settings by normalized address,
// so that two spellings of one address share a name.
#include <string>
#include <string_view>

#include "ui/settings/synced_settings.hpp"
#include "ui/values/account_summary.hpp"

namespace velmo {

// The name stored for the account's address, else the account's own short name, else empty.
[[nodiscard]] std::string storedShortName(const SyncedSettings& settings, const AccountSummary& account);
// Stores `name` trimmed of white space and new lines under the account's normalized address.
void storeShortName(SyncedSettings& settings, std::string_view name, const AccountSummary& account);

}  // namespace velmo
