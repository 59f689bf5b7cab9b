/*
 * Writes the backfill's two log lines, one for a page and one for threads given up on.
 */
#include "core/sync/backfill_report.hpp"

#include <string>

#include "core/gmail/sync_logger.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

// The three thread counts are totals of the run so far, as the walk adds to them before this call;
// `page` and `failed` belong to the page.
void BackfillReport::logPage(std::string_view accountID, std::int64_t page, std::int64_t failed) const {
    syncLogger().info(
        "Account %{public}s: backfill page %{public}ld, %{public}ld listed, %{public}ld fetched, %{public}ld "
        "skipped, %{public}ld failed",
        syncLogAccount(accountID), static_cast<long>(page), static_cast<long>(threadsListed),
        static_cast<long>(threadsFetched), static_cast<long>(threadsSkipped), static_cast<long>(failed));
}

void BackfillReport::logGivenUp(std::int64_t threads) {
    syncLogger().notice("Backfill skipped %{public}ld threads that kept failing", static_cast<long>(threads));
}

}  // namespace velmo
