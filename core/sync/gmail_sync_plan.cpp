/*
 * Turns a Gmail quota and the sync configuration into three numbers the engine works by: the way
 * to read the inbox head, the slice size and the backfill page size. The constructor does this in
 * one pass, and later values build on earlier ones, the page size last because it is cut to the
 * slice. Sums, differences and products of quota values go through checked helpers, so an overflow
 * ends in std::invalid_argument instead of a wrapped number.
 */
#include "core/sync/gmail_sync_plan.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "core/gmail/gmail_quota.hpp"
#include "core/sync/sync_configuration.hpp"

namespace velmo {
namespace {

using std::int64_t;

// Gmail's listings take at most 500 results a page.
constexpr int64_t kMaxPageSize = 500;

[[noreturn]] void outOfRange() {
    throw std::invalid_argument("The Gmail quota plan is outside the range the sync plan can derive from.");
}

int64_t plus(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) outOfRange();
    return result;
}

int64_t gmailSyncPlanMinus(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) outOfRange();
    return result;
}

int64_t times(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) outOfRange();
    return result;
}

double seconds(Duration duration) { return std::chrono::duration<double>(duration).count(); }

// Polls in one window: a nap under a second counts as one second, a nap longer than the window
// still polls once.
int64_t pollsPerWindow(Duration window, Duration pollInterval) {
    const double polls = std::ceil(seconds(window) / std::max(seconds(pollInterval), 1.0));
    // 9.0e18 lies just below the largest int64_t, about 9.22e18, so the cast below stays defined.
    if (!std::isfinite(polls) || std::fabs(polls) >= 9.0e18) outOfRange();
    return static_cast<int64_t>(polls);
}

}  // namespace

GmailSyncPlan::GmailSyncPlan(const GmailQuotaPlan& quota, const SyncConfiguration& configuration) {
    const GmailQuotaBudget& budget = quota.budget;
    const GmailQuotaCosts& costs = quota.costs;
    // Zero here would make perWave zero, and the wave count divides by it.
    if (budget.maxConcurrentRequests < 1) outOfRange();

    const int64_t rest = gmailSyncPlanMinus(budget.usableUnits(), budget.interactiveReserve);

    // Every first pass reads the label list and the profile before the head.
    const int64_t headBudget = gmailSyncPlanMinus(gmailSyncPlanMinus(std::max<int64_t>(rest, 1), costs.labelsList), costs.getProfile);
    const int64_t headCost = plus(times(costs.threadsGet, configuration.inboxHeadCount), costs.threadsList);
    // A budget driven negative by the label list and profile costs also lands on newestMessages.
    headPath = headBudget < headCost ? HeadPath::newestMessages : HeadPath::threads;

    const int64_t polls = pollsPerWindow(budget.window, configuration.pollInterval);
    const int64_t pollingCost = plus(times(3, costs.threadsList), times(polls, costs.historyList));
    const int64_t threadCost = std::max<int64_t>(costs.threadsGet, 1);
    const int64_t afterBackground = std::max<int64_t>(gmailSyncPlanMinus(rest, budget.backgroundReserve), 1);
    // The floors keep at least one thread even when reserves and polling exceed the window.
    const int64_t threads = std::max<int64_t>(gmailSyncPlanMinus(afterBackground, pollingCost) / threadCost, 1);

    int64_t units = budget.maxUnitsPerBatch;
    if (budget.pace) {
        const GmailPace& pace = *budget.pace;
        const int64_t perSecond = gmailSyncPlanMinus(gmailSyncPlanMinus(pace.unitsPerSecond, pace.interactiveReserve), pace.backgroundReserve);
        units = std::max<int64_t>(1, std::min(perSecond, budget.maxUnitsPerBatch));
    }
    const int64_t calls = std::max<int64_t>(1, std::min(units / threadCost, budget.maxCallsPerBatch));
    const int64_t perWave = times(budget.maxConcurrentRequests, calls);
    // Division rounded up: 894 threads at 60 a wave give (894 + 59) / 60 = 15 waves. Both operands
    // are at least 1, so waves is too.
    const int64_t waves = plus(threads, perWave - 1) / perWave;
    sliceSize = std::max<int64_t>(threads / waves, 1);

    int64_t page = std::min<int64_t>(std::max<int64_t>(configuration.backfillPageSize, 1), kMaxPageSize);
    // With slices of 59, a page of 500 becomes 8 × 59 = 472, which leaves no partial slice at its
    // end.
    if (page >= sliceSize) page = page / sliceSize * sliceSize;
    backfillPageSize = page;
}

}  // namespace velmo
