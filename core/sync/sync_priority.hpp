#pragma once
#include <string_view>
#include <utility>

#include "core/gmail/gmail_priority.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// How urgent a piece of sync work is. It reaches Gmail unchanged, as the client's priority of the
// same name, so the quota budget holds its reserves back from the less urgent work.
enum class SyncPriority {
    background,     // nobody waits: the backfill listing, the account's thread total
    sync,           // the regular passes
    userInitiated,  // a user waits: an opened thread's bodies, remote search, a new space's label
};

// The raw texts name the cases in log lines.
template <>
struct RawNames<SyncPriority> {
    static constexpr std::pair<SyncPriority, std::string_view> table[] = {
        {SyncPriority::background, "background"},
        {SyncPriority::sync, "sync"},
        {SyncPriority::userInitiated, "userInitiated"},
    };
};

[[nodiscard]] constexpr GmailPriority gmailPriority(SyncPriority priority) noexcept {
    switch (priority) {
    case SyncPriority::background:
        return GmailPriority::background;
    case SyncPriority::sync:
        return GmailPriority::sync;
    case SyncPriority::userInitiated:
        return GmailPriority::userInitiated;
    }
    return GmailPriority::sync;
}

}  // namespace velmo
