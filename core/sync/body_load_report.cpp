/*
 * Writes the log line of a round of body loading and adds up the reports of its batches.
 */
#include "core/sync/body_load_report.hpp"

#include <string>

#include "core/gmail/sync_logger.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

// Attachments, inline images and the duration stay out of the line.
void BodyLoadReport::log(std::string_view accountID, SyncPriority priority) const {
    syncLogger().info(
        "Account %{public}s: bodies (%{public}s), %{public}ld threads, %{public}ld loaded, %{public}ld failed",
        syncLogAccount(accountID), rawValue(priority), static_cast<long>(threads), static_cast<long>(messages),
        static_cast<long>(failed));
}

// A field added to the struct must be added here as well: left out, it would compile and fall back
// to its default in each sum.
BodyLoadReport operator+(const BodyLoadReport& left, const BodyLoadReport& right) noexcept {
    return BodyLoadReport{
        .threads = left.threads + right.threads,
        .messages = left.messages + right.messages,
        .attachments = left.attachments + right.attachments,
        .inlineImages = left.inlineImages + right.inlineImages,
        .failed = left.failed + right.failed,
        .duration = left.duration + right.duration,
    };
}

}  // namespace velmo
