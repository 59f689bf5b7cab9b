#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/gmail/gmail_clock.hpp"
#include "core/gmail/gmail_priority.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "platform/async/actor.hpp"

namespace velmo {

// Admits every request of one account's Gmail client against its quota budget. A request is
// admitted only while the account is online, under the concurrency limit, outside a rate-limit
// hold, and when the units spent in the sliding window (and, with a pace, in the last second)
// leave room for it under its priority's limit. Waiters are served by priority, then in order
// of arrival; the head holds back everyone behind it. One wake task sleeps until the head fits.
class GmailRequestScheduler : public Actor {
public:
    struct Admission {
        Duration at{};  // the clock's `now` when admitted
        std::int64_t units = 0;
        GmailPriority priority = GmailPriority::background;

        bool operator==(const Admission&) const = default;
    };

    // `recordsAdmissions` keeps every admission in admissionLog(); the client leaves it off.
    GmailRequestScheduler(const asio::any_io_executor& executor, GmailQuotaBudget budget, GmailClock clock,
                          bool recordsAdmissions = false);
    // Requests still waiting end with the cancellation error.
    ~GmailRequestScheduler();
    GmailRequestScheduler(const GmailRequestScheduler&) = delete;
    GmailRequestScheduler& operator=(const GmailRequestScheduler&) = delete;

    // Waits until the request is admitted. Throws only the cancellation error, when the caller is
    // cancelled before admission; then nothing is to be released. Every normal return is matched
    // by exactly one release() once the request is over, whatever its outcome. A negative cost
    // counts as 0.
    [[nodiscard]] asio::awaitable<void> acquire(std::int64_t units, GmailPriority priority);
    // Like acquire(), for the calls of one batch in order, `callUnits` holding each call's units
    // (at least one): admits as many leading calls as fit now, at least one, and returns how many.
    // The caller sends those and asks again for the rest, so the room a second has left is filled
    // by the start of the next batch instead of lying idle until the second is empty. Each
    // admission is matched by one release().
    [[nodiscard]] asio::awaitable<std::size_t> acquireLeading(std::vector<std::int64_t> callUnits,
                                                              GmailPriority priority);
    // One admitted request has finished.
    [[nodiscard]] asio::awaitable<void> release();
    // Holds every admission until `duration` from now; a hold is only ever moved later.
    [[nodiscard]] asio::awaitable<void> throttle(Duration duration);
    // While offline nothing is admitted and nothing fails: requests wait.
    [[nodiscard]] asio::awaitable<void> setOnline(bool online);
    // Every admission in order, when recorded; never trimmed.
    [[nodiscard]] asio::awaitable<std::vector<Admission>> admissionLog();

private:
    // Waits for the admission of `units`, or of the leading calls of `callUnits` when it is not empty.
    [[nodiscard]] asio::awaitable<std::size_t> admit(std::int64_t units, std::vector<std::int64_t> callUnits,
                                                     GmailPriority priority);

    struct Waiter;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace velmo
