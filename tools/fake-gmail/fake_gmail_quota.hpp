#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// Gmail's per-user rate limit as Google documents it: every method costs a number of quota
// units, and one user may spend at most so many of them in any minute. A request that does not
// fit is refused (429, "userRateLimitExceeded") and not charged. The minute is measured on
// `now`, which a test may share with the client under test so both run on the same time.
class FakeGmailQuota {
public:
    using Now = std::function<std::chrono::nanoseconds()>;

    static constexpr std::int64_t kUnitsPerUserPerMinute = 15000;
    static constexpr std::chrono::nanoseconds kWindow = std::chrono::minutes(1);

    // Without a clock the minute runs on the steady clock.
    explicit FakeGmailQuota(std::int64_t unitsPerMinute = kUnitsPerUserPerMinute, Now now = {});

    // Google's units for one REST request, by its method and decoded path; 0 for a path the
    // fake does not serve.
    [[nodiscard]] static std::int64_t units(std::string_view method, std::string_view path);

    // Charges `units` when they fit into the minute that ends now; otherwise charges nothing
    // and gives the wait until they would fit.
    [[nodiscard]] std::optional<std::chrono::nanoseconds> charge(std::int64_t units);

    [[nodiscard]] std::int64_t chargedUnits() const;
    [[nodiscard]] std::int64_t refusals() const;
    // The most units found spent within any one minute so far, at the moments of charging.
    [[nodiscard]] std::int64_t busiestMinute() const;
    // Every charge so far, in order: its moment on `now` and its units.
    [[nodiscard]] std::vector<std::pair<std::chrono::nanoseconds, std::int64_t>> charges() const;

private:
    std::int64_t unitsPerMinute_;
    Now now_;
    mutable std::mutex mutex_;
    std::deque<std::pair<std::chrono::nanoseconds, std::int64_t>> spent_;  // within the last minute
    std::int64_t inWindow_ = 0;
    std::int64_t charged_ = 0;
    std::int64_t refusals_ = 0;
    std::int64_t busiest_ = 0;
    std::vector<std::pair<std::chrono::nanoseconds, std::int64_t>> charges_;
};

}  // namespace velmo
