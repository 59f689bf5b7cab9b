/*
 * Turns the counters of a finished pass into one sync log line and, for a delta pass that stored
 * mail, one signpost event.
 */
#include "core/sync/sync_report.hpp"

#include "core/gmail/sync_logger.hpp"
#include "core/store/signposts.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

void SyncReport::publish(std::string_view accountID) const {
    const std::string account = syncLogAccount(accountID);
    if (kind == Kind::delta && changeRecords < 1) {
        syncLogger().debug("Account %{public}s: delta pass, nothing new", account);
    } else {
        syncLogger().info(
            "Account %{public}s: %{public}s pass, %{public}ld change records, %{public}ld threads and %{public}ld "
            "messages written",
            account, rawValue(kind), static_cast<long>(changeRecords), static_cast<long>(threadsWritten),
            static_cast<long>(messagesWritten));
    }
    // 250 messages from an initial pass raise no event, while 3 from a delta pass give "3
    // messages".
    if (kind == Kind::delta && messagesWritten >= 1) {
        Signposts::signposter().emitEvent("NewMailStored", std::to_string(messagesWritten) + " messages");
    }
}

}  // namespace velmo
