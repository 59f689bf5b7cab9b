#pragma once
#include <string_view>

namespace velmo {

// What the build was configured with (CMake VELMO_UPDATE_PUBLIC_KEY and VELMO_UPDATE_FEED): the
// base64 of the Ed25519 key that signs the update feed, and the feed's address. Either may be empty.
[[nodiscard]] std::string_view builtUpdatePublicKey() noexcept;
[[nodiscard]] std::string_view builtUpdateFeed() noexcept;
// The address of the journal of changes (CMake VELMO_JOURNAL_URL); empty when none is set.
[[nodiscard]] std::string_view builtJournalUrl() noexcept;

}  // namespace velmo
