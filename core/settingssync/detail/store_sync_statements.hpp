#pragma once
// The statements of the mail database's settings-sync mirror and of the store target's reads,
// shared by the files that run them and the test that runs them in Debian's sqlite3.
#include <string_view>

namespace velmo::detail {

inline constexpr std::string_view kMirrorLoadEntries =
    "SELECT document, entry, stamp, device, value, pending FROM settings_sync";

inline constexpr std::string_view kMirrorIsBootstrapped =
    "SELECT EXISTS (SELECT 1 FROM settings_sync_state WHERE name = 'bootstrapped')";

inline constexpr std::string_view kMirrorUpsertEntry =
    "INSERT INTO settings_sync (document, entry, stamp, device, value, pending)\n"
    "VALUES (:document, :entry, :stamp, :device, :value, :pending)\n"
    "ON CONFLICT (document, entry) DO UPDATE SET stamp = excluded.stamp, device = excluded.device,\n"
    "  value = excluded.value, pending = excluded.pending";

inline constexpr std::string_view kMirrorDeleteEntry = "DELETE FROM settings_sync WHERE document = :document AND entry = :entry";

inline constexpr std::string_view kMirrorMarkBootstrapped =
    "INSERT OR REPLACE INTO settings_sync_state (name, value) VALUES ('bootstrapped', '1')";

inline constexpr std::string_view kMirrorReset = "DELETE FROM settings_sync; DELETE FROM settings_sync_state";

inline constexpr std::string_view kStoreSyncUserLabel =
    "SELECT id FROM label WHERE account_id = ? AND name = ? AND type = 'user' ORDER BY id LIMIT 1";

}  // namespace velmo::detail
