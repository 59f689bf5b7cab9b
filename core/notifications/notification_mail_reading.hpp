#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <set>
#include <variant>

#include "core/notifications/notification_ledger.hpp"
#include "core/notifications/notification_snapshot.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class NotificationSpaceResolving;

// What the notification engine reads of the mail: a signal after each change that may matter,
// and the snapshot a pass plans from.
class NotificationMailReading {
public:
    virtual ~NotificationMailReading() = default;

    // Keeps only the newest undelivered signal; ends when the observation fails.
    [[nodiscard]] virtual AsyncStream<std::monostate> changes() = 0;
    // One consistent read of the mail for the planner; throws the read's error unchanged.
    virtual asio::awaitable<NotificationSnapshot> snapshot(NotificationLedger ledger,
                                                           std::shared_ptr<const NotificationSpaceResolving> spaces,
                                                           Timestamp now, std::set<ThreadRef> restore) = 0;
};

}  // namespace velmo
