#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The one value that tunes a sync engine. The account runtime makes one for all accounts; each
// engine keeps its copy unchanged for its lifetime.
struct SyncConfiguration {
    int inboxHeadCount = 0;        // newest inbox threads the initial pass lists and fetches
    int newestBodyCount = 0;       // newest threads a body-loading round looks at
    int backfillPageSize = 0;      // wished page size of the backfill listing; the sync plan decides
    Duration unreadBodyWindow{};   // how far back unread inbox threads get their bodies
    int resyncDays = 0;            // the window of recent mail a resync lists again
    Duration pollInterval{};       // the loop's nap between passes, unless the engine overrides it
    bool createsAppLabels = false; // the initial pass creates the application's own labels
    // Root of attachment and inline-image files, a folder per account, then per message; none
    // means the engine keeps no files.
    std::optional<std::filesystem::path> attachmentsDirectory{};
    std::int64_t maxInlineImageBytes = 0;  // the largest inline image, by reported size, fetched
    std::function<Timestamp()> now{};      // the wall clock; callable from any thread
    Sleep sleep{};                           // throws the cancellation error when cancelled

    // The application's values, the same for real and fake accounts but for the folder: 200
    // inbox threads, 50 newest, pages of 500, 90 days of unread bodies, 30 days of resync, a poll
    // every 4 seconds, app labels made, inline images up to 5,000,000 bytes, the system clock, and
    // sleeps that count on while the computer is suspended.
    [[nodiscard]] static SyncConfiguration standard(std::optional<std::filesystem::path> attachmentsDirectory);

    // The folder of fake accounts' files: "velmo-fake-attachments-" and a new UUID in the
    // temporary folder; not made here.
    [[nodiscard]] static std::filesystem::path fakeAttachmentsDirectory();
};

}  // namespace velmo
