/*
 * Checks the derived plan against hand-worked numbers for the standard and conservative quotas,
 * then bends single quota fields to reach the clamps, the rounding and the refusals. The
 * configuration helper varies just the page size and the poll interval, so the other settings stay
 * those of the standard configuration. Expected values depend on the costs inside GmailQuota, and
 * a change there moves many of them at once.
 */
#include "core/sync/gmail_sync_plan.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/gmail/gmail_quota.hpp"
#include "core/sync/sync_configuration.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using HeadPath = GmailSyncPlan::HeadPath;

SyncConfiguration configuration(int backfillPageSize = 500, Duration pollInterval = 4s) {
    SyncConfiguration config = SyncConfiguration::standard(std::nullopt);
    config.backfillPageSize = backfillPageSize;
    config.pollInterval = pollInterval;
    return config;
}

TEST(GmailSyncPlan, SpendsTheStandardQuotaOnWholeThreads) {
    const GmailSyncPlan plan(GmailQuota::standard(), configuration());
    // 894 threads a window over waves of 4 batches of 15 calls: 15 waves of 59; 8 slices a page.
    EXPECT_EQ(plan.headPath, HeadPath::threads);
    // 894 / 15 is 59.6, rounded down to 59.
    EXPECT_EQ(plan.sliceSize, 59);
    EXPECT_EQ(plan.backfillPageSize, 472);
}

TEST(GmailSyncPlan, FallsBackToNewestMessagesUnderHeavierCosts) {
    const GmailSyncPlan plan(GmailQuota::conservative(), configuration());
    // A head of 8010 units against 4798 left; 88 threads over 22 waves of 4.
    EXPECT_EQ(plan.headPath, HeadPath::newestMessages);
    EXPECT_EQ(plan.sliceSize, 4);
    // 500 is already a multiple of 4, so the page is not cut.
    EXPECT_EQ(plan.backfillPageSize, 500);
}

// With the reserve above the usable units the remainder is negative. The floors then give one
// thread in one wave, hence a slice of 1, and a page of 500 divides by 1 unchanged.
TEST(GmailSyncPlan, ClampsWhatAWindowCannotPay) {
    for (const GmailQuotaPlan* base : {&GmailQuota::standard(), &GmailQuota::conservative()}) {
        GmailQuotaPlan quota = *base;
        quota.budget.unitsPerWindow = 100;  // 90 usable, less than the interactive reserve
        const GmailSyncPlan plan(quota, configuration());
        EXPECT_EQ(plan.headPath, HeadPath::newestMessages);
        EXPECT_EQ(plan.sliceSize, 1);
        EXPECT_EQ(plan.backfillPageSize, 500);
    }
}

TEST(GmailSyncPlan, CountsPollsOfAtLeastASecondAndAtLeastOnce) {
    // Without a pace and with generous batches, the slice shows the thread count of one window:
    // (12000 - 3000 - 30 - polls × 2) ÷ 10 threads in one wave.
    GmailQuotaPlan quota = GmailQuota::standard();
    // Without a pace, maxUnitsPerBatch alone sets the units of a batch. The two large limits below
    // then fit every thread into one wave, so sliceSize equals the thread count.
    quota.budget.pace = std::nullopt;
    quota.budget.maxUnitsPerBatch = 100'000;
    quota.budget.maxCallsPerBatch = 10'000;
    const struct {
        const char* name;
        Duration pollInterval;
        std::int64_t sliceSize;
    } cases[] = {
        {"every 4 s: 15 polls", 4s, 894},
        {"every 250 ms counts as every second: 60 polls", 250ms, 885},
        {"every 7 s: 9 polls, rounded up", 7s, 895},
        {"every 10 minutes: one poll", 600s, 896},
    };
    // Worked for 7 s: 60 / 7 rounds up to 9 polls, 9000 - 30 - 18 = 8952 units remain, and at 10
    // units a thread that gives 895.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailSyncPlan(quota, configuration(500, c.pollInterval)).sliceSize, c.sliceSize);
    }
}

// The size is first clamped to 1 to 500 and then rounded down to a multiple of the slice, but a
// page already below one slice is left alone, since rounding would make it zero.
TEST(GmailSyncPlan, CutsTheBackfillPageToWholeSlices) {
    const struct {
        const char* name;
        int configured;
        std::int64_t page;
    } cases[] = {
        {"none asked for gives one", 0, 1},
        {"a negative size gives one", -20, 1},
        {"above the listing's limit: 500, then whole slices of 59", 2000, 472},
        {"exactly two slices", 118, 118},
        {"smaller than a slice stays", 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailSyncPlan(GmailQuota::standard(), configuration(c.configured)).backfillPageSize, c.page);
    }
}

// 5 / 10 is zero calls, which the floor raises to one. Four batches then carry 4 threads a wave,
// 894 threads need 224 waves, and 894 / 224 rounds down to 3.
TEST(GmailSyncPlan, MakesOneCallABatchWhenABatchCannotHoldAThread) {
    GmailQuotaPlan quota = GmailQuota::standard();
    quota.budget.pace = std::nullopt;
    quota.budget.maxUnitsPerBatch = 5;  // under one thread fetch of 10 units
    // 894 threads over waves of 4 single-call batches: 224 waves of 3.
    EXPECT_EQ(GmailSyncPlan(quota, configuration()).sliceSize, 3);
}

TEST(GmailSyncPlan, ComparesByItsFields) {
    EXPECT_EQ(GmailSyncPlan(GmailQuota::standard(), configuration()),
              GmailSyncPlan(GmailQuota::standard(), configuration()));
    // The smaller page leaves the head path and slice equal, so backfillPageSize alone makes the
    // two plans differ.
    EXPECT_NE(GmailSyncPlan(GmailQuota::standard(), configuration()),
              GmailSyncPlan(GmailQuota::standard(), configuration(40)));
    EXPECT_NE(GmailSyncPlan(GmailQuota::standard(), configuration()),
              GmailSyncPlan(GmailQuota::conservative(), configuration()));
}

TEST(GmailSyncPlan, RefusesAQuotaItCannotDeriveFrom) {
    GmailQuotaPlan noConcurrency = GmailQuota::standard();
    noConcurrency.budget.maxConcurrentRequests = 0;
    EXPECT_THROW(GmailSyncPlan(noConcurrency, configuration()), std::invalid_argument);

    GmailQuotaPlan overflowing = GmailQuota::standard();
    // Half the 64-bit range still fits by itself; it is the head cost, this value times the head
    // count plus a listing, that overflows.
    overflowing.costs.threadsGet = std::numeric_limits<std::int64_t>::max() / 2;
    EXPECT_THROW(GmailSyncPlan(overflowing, configuration()), std::invalid_argument);
}

}  // namespace
}  // namespace velmo
