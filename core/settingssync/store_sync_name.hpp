#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/settingssync/sync_document_policy.hpp"

namespace velmo {

// The documents of the mail database: two for all accounts, five per account, each of those named
// by the kind, "." and the entry-key hash of the account's address, so no address reaches a name.
enum class StoreSyncKind { spaces, senders, exceptions, labels, snoozes, threads, notes };

struct StoreSyncName {
    StoreSyncKind kind = StoreSyncKind::spaces;
    // The account part; empty for the two documents of all accounts.
    std::string account;

    bool operator==(const StoreSyncName&) const = default;

    // "spaces" and "senders" as they stand; a per-account kind with "." and a non-empty account
    // part. Anything else is no document of the mail database.
    [[nodiscard]] static std::optional<StoreSyncName> parse(std::string_view name);
    [[nodiscard]] static bool isPerAccount(StoreSyncKind kind) noexcept;
    [[nodiscard]] std::string name() const;
    // Standard for spaces, labels and notes (and any name that does not parse), small for the rest.
    [[nodiscard]] static SyncDocumentPolicy policy(std::string_view name);
};

}  // namespace velmo
