/*
 * Supplies the application's tuning values and the path for fake accounts' files; neither function
 * creates a folder.
 */
#include "core/sync/sync_configuration.hpp"

#include <chrono>
#include <utility>

#include "platform/async/uptime_clock.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {

SyncConfiguration SyncConfiguration::standard(std::optional<std::filesystem::path> attachmentsDirectory) {
    using namespace std::chrono_literals;
    // Designated initialisers must follow the order in which the struct declares its members.
    return SyncConfiguration{
        .inboxHeadCount = 200,
        .newestBodyCount = 50,
        .backfillPageSize = 500,
        .unreadBodyWindow = std::chrono::days(90),
        .resyncDays = 30,
        .pollInterval = 4s,
        .createsAppLabels = true,
        .attachmentsDirectory = std::move(attachmentsDirectory),
        .maxInlineImageBytes = 5'000'000,
        .now = [] { return Timestamp::now(); },
        .sleep = systemUptimeSleep(),
    };
}

std::filesystem::path SyncConfiguration::fakeAttachmentsDirectory() {
    // Each call gives a different path, so a caller that needs the folder again must keep the
    // result.
    return std::filesystem::temp_directory_path() / ("velmo-fake-attachments-" + randomUUID());
}

}  // namespace velmo
