#include <asio/this_coro.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "core/actions/mail_actions.hpp"
#include "core/sending/follow_up_store.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/snooze_record.hpp"
#include "platform/async/cancellation.hpp"

namespace velmo {
namespace {

// What a round needs to know before it acts, read in one snapshot.
struct WakeLook {
    std::vector<SnoozeRecord> dueSnoozes;
    bool anyFollowUp = false;
    MailActions::WakeTimes next;
};

// A failed part of the round is dropped, as the loop drops every error but its own cancellation.
template <class Body>
asio::awaitable<void> wakePart(Body body) {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    try {
        co_await body();
    } catch (const std::exception&) {
        // Dropped: the next round tries again.
        if (cancellationArrived(cancellation)) throw;
    }
}

}  // namespace

asio::awaitable<MailActions::WakeTimes> MailActions::wakeRound() {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    const Timestamp now = clock_.now();
    const auto readLook = [now](Connection& db) {
        const bool anyFollowUp = hasFollowUps(db);
        return WakeLook{.dueSnoozes = SnoozeRecord::due(db, now),
                        .anyFollowUp = anyFollowUp,
                        .next = {.nextSnooze = SnoozeRecord::nextWakeAt(db),
                                 .nextFollowUp = FollowUpRecord::nextRemindAt(db),
                                 .anyFollowUp = anyFollowUp}};
    };
    std::optional<WakeLook> look;
    try {
        look = co_await store_.read(readLook);
    } catch (const std::exception&) {
        // Tried again below one part at a time, each with its own error dropped.
        if (cancellationArrived(cancellation)) throw;
    }
    if (!look) {
        // One of the four reads failed: each part alone, so that the others still count.
        co_await wakePart([this]() -> asio::awaitable<void> { (void)co_await wakeDueSnoozes(); });
        co_await wakePart([this]() -> asio::awaitable<void> { (void)co_await wakeDueFollowUps(); });
        co_return co_await nextWakeTimes();
    }
    if (look->dueSnoozes.empty() && !look->anyFollowUp) co_return look->next;
    co_await wakePart([this, &look]() -> asio::awaitable<void> {
        (void)co_await releaseSnoozes(std::move(look->dueSnoozes));
    });
    if (look->anyFollowUp) {
        const auto fire = [this, now]() -> asio::awaitable<void> { (void)co_await fireFollowUps(now); };
        co_await wakePart(fire);
    }
    // What the round did moved the due times: they are read after it.
    co_return co_await nextWakeTimes();
}

asio::awaitable<MailActions::WakeTimes> MailActions::nextWakeTimes() {
    const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
    try {
        co_return co_await store_.read([](Connection& db) {
            return WakeTimes{.nextSnooze = SnoozeRecord::nextWakeAt(db),
                             .nextFollowUp = FollowUpRecord::nextRemindAt(db),
                             .anyFollowUp = hasFollowUps(db)};
        });
    } catch (const std::exception&) {
        // Read again below one kind at a time: a kind that fails counts as nothing due.
        if (cancellationArrived(cancellation)) throw;
    }
    WakeTimes times{.anyFollowUp = true};
    co_await wakePart([this, &times]() -> asio::awaitable<void> { times.nextSnooze = co_await nextSnoozeWake(); });
    co_await wakePart([this, &times]() -> asio::awaitable<void> { times.nextFollowUp = co_await nextFollowUpWake(); });
    co_return times;
}

}  // namespace velmo
