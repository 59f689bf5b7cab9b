#pragma once
#include <asio/awaitable.hpp>

#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/store/timestamp.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class Store;

// The retry schedule of one thread whose bodies did not load.
struct FailedBodies {
    int retries = 0;         // retries started so far; raised when a body sweep starts one
    Timestamp due{};         // the earliest time of the next retry
    bool rateLimited = false;  // the last failure came only from rate-limit refusals

    // Below three retries, or refused only for a rate limit, which is retried without end.
    [[nodiscard]] bool isStillRetried() const noexcept { return retries < 3 || rateLimited; }
    [[nodiscard]] bool isDue(Timestamp now) const noexcept { return isStillRetried() && now >= due; }

    // 30 s × 4^n for n = retries clamped to 0...4: 30 s, 2 min, 8 min, 32 min, 128 min.
    [[nodiscard]] static Duration retryDelay(int retries) noexcept;

    bool operator==(const FailedBodies&) const = default;
};

// One engine's table of threads whose bodies failed to load, keyed by thread id. It lives in
// memory for the engine's life and is seeded once from the messages the store still marks
// failed. Used only on the engine's strand; only the seed suspends.
class FailedBodyTable {
public:
    explicit FailedBodyTable(std::function<Timestamp()> now);

    // Once per table: adds the (at most 200) threads with failed messages, newest failure first,
    // as due now, leaving entries already recorded alone. Marked done before it reads, so a
    // failed read is not tried again; the read's error is thrown.
    [[nodiscard]] asio::awaitable<void> loadFailedBodiesIfNeeded(Store store, std::string accountID);

    // The due threads in ascending id order, and whether there is one.
    [[nodiscard]] std::vector<std::string> dueFailedThreads() const;
    [[nodiscard]] bool hasDueFailedBodies() const;

    // After a load: attempted threads that did not fail lose their entry; failed ones are
    // rescheduled from now by their retry count (a rate-limited one by at most 8 minutes), their
    // count unchanged.
    void recordBodyOutcome(const std::set<std::string>& failed, const std::set<std::string>& rateLimited,
                           const std::set<std::string>& attempted);

    // A sweep is starting a retry of these threads.
    void raiseRetries(const std::vector<std::string>& threadIDs);
    // Refused as rate-limited and not yet due: a sweep that loads only new bodies leaves it alone.
    [[nodiscard]] bool isWaitingOutRateLimit(const std::string& threadID) const;

    [[nodiscard]] const std::map<std::string, FailedBodies>& entries() const noexcept { return entries_; }

    // Whether an error only interrupted a load (cancellation, offline, a needed sign-in) rather
    // than saying the bodies cannot be had.
    [[nodiscard]] static bool isInterruption(const std::exception_ptr& error) noexcept;

private:
    std::function<Timestamp()> now_;
    std::map<std::string, FailedBodies> entries_{};
    bool hasLoadedFailedBodies_ = false;
};

}  // namespace velmo
