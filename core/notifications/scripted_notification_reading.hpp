#pragma once
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "core/notifications/notification_mail_reading.hpp"

namespace velmo {

// The mail as a test scripts it: the snapshot every read answers (or the error it throws), change
// signals the test gives, and reads that can be held until the test lets each one go. It records
// what each read was asked. Any thread may call it.
class ScriptedNotificationReading final : public NotificationMailReading {
public:
    struct Read {
        NotificationLedger ledger{};
        Timestamp now{};
        std::set<ThreadRef> restore{};
        bool operator==(const Read&) const = default;
    };

    // Each call opens a new stream; signal() reaches every one still open.
    [[nodiscard]] AsyncStream<std::monostate> changes() override;
    asio::awaitable<NotificationSnapshot> snapshot(NotificationLedger ledger,
                                                   std::shared_ptr<const NotificationSpaceResolving> spaces,
                                                   Timestamp now, std::set<ThreadRef> restore) override;

    void signal();
    // Ends every open change stream, as a failed observation does.
    void endChanges();
    [[nodiscard]] bool hasChangeReader() const;

    void setSnapshot(NotificationSnapshot snapshot);
    // Every read from now on throws `error`; none clears it.
    void setFailure(std::exception_ptr error);
    // From now on each read waits, once it has been recorded, until release() lets one go; a
    // release given before a read lets the next one through at once. Holding again changes nothing.
    void holdReads();
    void release();

    [[nodiscard]] std::vector<Read> reads() const;

private:
    mutable std::mutex mutex_;
    NotificationSnapshot snapshot_;
    std::exception_ptr failure_;
    std::vector<Read> reads_;
    std::vector<AsyncStream<std::monostate>::Continuation> changes_;
    std::optional<AsyncStream<std::monostate>> gate_;
    std::optional<AsyncStream<std::monostate>::Continuation> opener_;
};

}  // namespace velmo
