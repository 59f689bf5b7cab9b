#pragma once
#include <array>
#include <memory>
#include <set>
#include <string_view>

#include "core/notifications/notification_mail_reading.hpp"
#include "core/store/store.hpp"

namespace velmo {

// The tables whose changes can make or unmake a notification about new mail. Bodies, queued
// actions, follow-ups and the search index are not among them, so their writes wake nothing.
inline constexpr std::array<std::string_view, 5> kNotificationTables = {"account", "thread", "message", "label",
                                                                        "thread_label"};

// NotificationReader::snapshot inside one read of the store, on its readers: no retry, no log
// line, the read's or the reader's error thrown unchanged.
asio::awaitable<NotificationSnapshot> notificationSnapshot(Store store, NotificationLedger ledger,
                                                           std::shared_ptr<const NotificationSpaceResolving> spaces,
                                                           Timestamp now, std::set<ThreadRef> restore);

// The engine's reading of the mail database.
class StoreNotificationReading final : public NotificationMailReading {
public:
    explicit StoreNotificationReading(Store store) : store_(std::move(store)) {}

    [[nodiscard]] AsyncStream<std::monostate> changes() override;
    asio::awaitable<NotificationSnapshot> snapshot(NotificationLedger ledger,
                                                   std::shared_ptr<const NotificationSpaceResolving> spaces,
                                                   Timestamp now, std::set<ThreadRef> restore) override;

private:
    Store store_;
};

}  // namespace velmo
