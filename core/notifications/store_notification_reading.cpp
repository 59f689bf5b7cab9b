/*
 * Reads notification snapshots from the mail database and reports changes of the tables listed in
 * kNotificationTables.
 */
#include "core/notifications/store_notification_reading.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/notifications/notification_reader.hpp"
#include "core/notifications/notification_space_resolving.hpp"

namespace velmo {

asio::awaitable<NotificationSnapshot> notificationSnapshot(Store store, NotificationLedger ledger,
                                                           std::shared_ptr<const NotificationSpaceResolving> spaces,
                                                           Timestamp now, std::set<ThreadRef> restore) {
    // The lambda refers to this coroutine's own parameters, which stay alive in its frame until
    // the read has finished. `spaces` must not be null, as it is dereferenced here.
    auto read = [&](Connection& db) { return NotificationReader::snapshot(db, ledger, *spaces, now, restore); };
    co_return co_await store.read(read);
}

AsyncStream<std::monostate> StoreNotificationReading::changes() {
    return store_.changes(std::vector<std::string>(kNotificationTables.begin(), kNotificationTables.end()));
}

asio::awaitable<NotificationSnapshot> StoreNotificationReading::snapshot(
    NotificationLedger ledger, std::shared_ptr<const NotificationSpaceResolving> spaces, Timestamp now,
    std::set<ThreadRef> restore) {
    // A plain call rather than a coroutine: store_ is copied into the callee's parameter, so the
    // returned awaitable does not depend on this object.
    return notificationSnapshot(store_, std::move(ledger), std::move(spaces), now, std::move(restore));
}

}  // namespace velmo
