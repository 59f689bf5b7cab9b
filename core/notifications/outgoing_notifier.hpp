#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/notifications/notification_navigation.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_target.hpp"
#include "core/notifications/outgoing_notice.hpp"
#include "core/store/timestamp.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/coalesced_passes.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {

class Connection;
class MailActions;
class NotificationPresenting;
class NotificationStorage;

// Keeps the notifications about the user's outgoing mail (a scheduled mail went out, a send
// failed, a follow-up came due without a reply) in step with the mail database. After every
// change of pending actions or follow-ups a pass reads what has not been notified yet, lets
// OutgoingNoticePlanner decide, hands the plan to the presenter and marks what it read as
// notified, in the rows themselves, so each condition is told at most once. A notice held back by
// a switch or the master switch is marked all the same and never posted later. It also answers the
// buttons and clicks of its notifications. Passes never overlap: any number of requests during a
// pass make it go round exactly once more.
class OutgoingNotifier final : public Actor {
public:
    // What one read of the database yields.
    struct Snapshot {
        std::vector<OutgoingNotice> notices{};  // not notified yet: sends by creation, then follow-ups
        std::set<std::string> standing{};       // every failed send and fired follow-up, notified or not

        bool operator==(const Snapshot&) const = default;
    };

    // A scheduled mail that went out more than this long after its time went out late.
    static constexpr std::int64_t kLateAfterMilliseconds = 120'000;

    // `actions` gives the store, the clock and the retry and re-arming; `calendar` tells the time
    // of a late sending and when "Remind again" reminds.
    OutgoingNotifier(const asio::any_io_executor& executor, std::shared_ptr<MailActions> actions,
                     std::shared_ptr<NotificationPresenting> presenter, std::shared_ptr<NotificationStorage> storage,
                     Calendar calendar);

    // A pass, then one for every change of pending actions or follow-ups (a burst folded into
    // one). Returns when its task is cancelled or the observation ends; never throws.
    asio::awaitable<void> run();
    // One pass; returns at once when a pass is running, which then goes round once more.
    asio::awaitable<void> refresh();
    // One pass, whether or not another one is running. A failed read ends it quietly, a refused
    // apply with a log line, and in both cases nothing is marked.
    asio::awaitable<void> evaluate();
    // Retry on a failed send sends it again; Remind again re-arms the follow-up; a click on a
    // notice says which thread, or all mail, to open. Failures of a retry or a re-arming are
    // dropped: the change they would make reaches the notifier through the database or not at all.
    // Never throws but the caller's cancellation.
    asio::awaitable<std::optional<NotificationNavigation>> respond(NotificationResponse response,
                                                                   NotificationTarget target);

    // Reads the notices and standing conditions in the caller's read transaction; throws the
    // database's errors. A send whose payload does not read counts for nothing.
    [[nodiscard]] static Snapshot snapshot(Connection& db);
    // Marks each notice notified in the caller's write transaction: a send's payload, a
    // follow-up's time of the pass. A notice whose row is gone, is no send or no longer holds is
    // left alone. Throws the database's errors, which roll the whole marking back.
    static void markNotified(Connection& db, const std::vector<OutgoingNotice>& notices, Timestamp now);

    [[nodiscard]] const std::shared_ptr<MailActions>& actions() const noexcept { return actions_; }
    [[nodiscard]] const std::shared_ptr<NotificationPresenting>& presenter() const noexcept { return presenter_; }
    [[nodiscard]] const std::shared_ptr<NotificationStorage>& storage() const noexcept { return storage_; }
    [[nodiscard]] const Calendar& calendar() const noexcept { return calendar_; }

private:
    asio::awaitable<void> guardedPass();
    asio::awaitable<void> evaluation();

    const std::shared_ptr<MailActions> actions_;
    const std::shared_ptr<NotificationPresenting> presenter_;
    const std::shared_ptr<NotificationStorage> storage_;
    const Calendar calendar_;
    CoalescedPasses passes_;
};

}  // namespace velmo
