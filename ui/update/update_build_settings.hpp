#pragma once
#include <string_view>

namespace velmo {

// What the build was configured with (CMake VELMO_UPDATE_PUBLIC_KEY_FILE and VELMO_UPDATE_FEED):
// the base64 of the Ed25519 key that signs the update feed, and the feed's address. Either may be
// empty, as both are by default.
[[nodiscard]] std::string_view builtUpdatePublicKey() noexcept;
// The test key of testdata/update in a build with VELMO_TEST_HOOKS, empty in any other: a test
// harness's run checks feeds with it in place of the build's key.
[[nodiscard]] std::string_view builtTestUpdatePublicKey() noexcept;
// The key a run checks update feeds with: the test key in a test harness's run, the build's in
// any other, since anyone can sign with the test key.
[[nodiscard]] inline std::string_view updatePublicKeyFor(bool isTestHarness) noexcept {
    return isTestHarness ? builtTestUpdatePublicKey() : builtUpdatePublicKey();
}
[[nodiscard]] std::string_view builtUpdateFeed() noexcept;
// The address of the journal of changes (CMake VELMO_JOURNAL_URL); empty when none is set.
[[nodiscard]] std::string_view builtJournalUrl() noexcept;

}  // namespace velmo
