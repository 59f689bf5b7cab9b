#pragma once
#include <cstdint>
#include <optional>

#include "core/gmail/gmail_cost.hpp"
#include "core/gmail/gmail_priority.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// A per-second limit beside the window: units that may be spent in any one second, and the
// parts of that second held back from less urgent requests.
struct GmailPace {
    std::int64_t unitsPerSecond = 0;
    std::int64_t interactiveReserve = 0;  // held back from sync and background
    std::int64_t backgroundReserve = 0;   // held back from background besides

    // Units requests of `priority` may find spent within one second, the request included; at least 1.
    [[nodiscard]] std::int64_t limit(GmailPriority priority) const noexcept;

    bool operator==(const GmailPace&) const = default;
};

struct GmailQuotaBudget {
    std::int64_t unitsPerWindow = 0;  // what Gmail grants per window
    Duration window{};                // length of the sliding window
    double usableShare = 0;           // of unitsPerWindow, what the client lets itself spend
    std::int64_t interactiveReserve = 0;
    std::int64_t backgroundReserve = 0;
    std::int64_t maxConcurrentRequests = 0;
    std::int64_t maxCallsPerBatch = 0;
    std::int64_t maxUnitsPerBatch = 0;  // before the pace is applied
    std::optional<GmailPace> pace;      // absent: no per-second limit

    // unitsPerWindow × usableShare, truncated toward zero: what the client spends per window.
    [[nodiscard]] std::int64_t usableUnits() const noexcept;
    // Units requests of `priority` may find spent within the window, the request included; at least 1.
    [[nodiscard]] std::int64_t limit(GmailPriority priority) const noexcept;
    // The largest unit sum one batch request of `priority` may carry; at least 1.
    [[nodiscard]] std::int64_t batchUnits(GmailPriority priority) const noexcept;

    bool operator==(const GmailQuotaBudget&) const = default;
};

// Units per Gmail method.
struct GmailQuotaCosts {
    std::int64_t getProfile = 0;
    std::int64_t historyList = 0;
    std::int64_t labelsList = 0;
    std::int64_t labelsCreate = 0;
    std::int64_t threadsList = 0;
    std::int64_t threadsGet = 0;
    std::int64_t threadsGetFull = 0;
    std::int64_t threadsModify = 0;
    std::int64_t threadsTrash = 0;
    std::int64_t messagesList = 0;
    std::int64_t messagesGet = 0;
    std::int64_t messagesGetFull = 0;
    std::int64_t messagesSend = 0;
    std::int64_t attachmentsGet = 0;
    std::int64_t watch = 0;
    std::int64_t settingsSendAsList = 0;
    std::int64_t labelsGet = 0;
    std::int64_t labelsPatch = 0;
    std::int64_t labelsDelete = 0;

    [[nodiscard]] std::int64_t units(GmailCost cost) const noexcept;

    bool operator==(const GmailQuotaCosts&) const = default;
};

struct GmailQuotaPlan {
    GmailQuotaBudget budget;
    GmailQuotaCosts costs;

    bool operator==(const GmailQuotaPlan&) const = default;
};

// The plans. `plan` is the one every real account runs on: Gmail's published per-user limit
// (15000 units a minute) and per-method costs, as in `standard`.
struct GmailQuota {
    GmailQuota() = delete;
    [[nodiscard]] static const GmailQuotaPlan& standard();
    [[nodiscard]] static const GmailQuotaPlan& conservative();
    [[nodiscard]] static const GmailQuotaPlan& plan();
};

}  // namespace velmo
