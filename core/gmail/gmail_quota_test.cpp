#include "core/gmail/gmail_quota.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using GmailQuotaMethod = GmailCost::Method;
using enum GmailPriority;

TEST(GmailQuota, PricesEveryCallByItsPlan) {
    const struct {
        const char* name;
        GmailCost cost;
        std::int64_t standard, conservative;
    } cases[] = {
        {"getProfile", GmailQuotaMethod::getProfile, 1, 1},
        {"historyList", GmailQuotaMethod::historyList, 2, 2},
        {"labelsList", GmailQuotaMethod::labelsList, 1, 1},
        {"labelsCreate", GmailQuotaMethod::labelsCreate, 5, 5},
        {"labelsGet", GmailQuotaMethod::labelsGet, 1, 1},
        {"labelsPatch", GmailQuotaMethod::labelsPatch, 5, 5},
        {"labelsDelete", GmailQuotaMethod::labelsDelete, 5, 5},
        {"threadsList", GmailQuotaMethod::threadsList, 10, 10},
        {"threadsGet", {GmailQuotaMethod::threadsGet, false}, 10, 40},
        {"threadsGet full", {GmailQuotaMethod::threadsGet, true}, 10, 120},
        {"threadsModify", GmailQuotaMethod::threadsModify, 10, 10},
        {"threadsTrash", GmailQuotaMethod::threadsTrash, 10, 20},
        {"messagesList", GmailQuotaMethod::messagesList, 5, 5},
        {"messagesGet", {GmailQuotaMethod::messagesGet, false}, 5, 20},
        {"messagesGet full", {GmailQuotaMethod::messagesGet, true}, 5, 60},
        {"messagesSend", GmailQuotaMethod::messagesSend, 100, 100},
        {"attachmentsGet", GmailQuotaMethod::attachmentsGet, 5, 20},
        {"watch", GmailQuotaMethod::watch, 100, 100},
        {"settingsSendAsList", GmailQuotaMethod::settingsSendAsList, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailQuota::standard().costs.units(c.cost), c.standard);
        EXPECT_EQ(GmailQuota::conservative().costs.units(c.cost), c.conservative);
        EXPECT_EQ(GmailQuota::plan().costs.units(c.cost), c.standard);
    }
}

TEST(GmailQuota, DerivesWindowPaceAndBatchLimitsPerPriority) {
    const struct {
        const char* name;
        const GmailQuotaPlan& plan;
        GmailPriority priority;
        std::int64_t window, pace, batch;
    } cases[] = {
        {"standard, userInitiated uses the whole share", GmailQuota::standard(), userInitiated, 13500, 200, 200},
        {"standard, sync loses the interactive reserve", GmailQuota::standard(), sync, 12000, 180, 180},
        {"standard, background loses both reserves", GmailQuota::standard(), background, 9000, 150, 150},
        {"conservative, userInitiated", GmailQuota::conservative(), userInitiated, 5400, 80, 80},
        {"conservative, sync", GmailQuota::conservative(), sync, 4800, 72, 72},
        {"conservative, background", GmailQuota::conservative(), background, 3600, 60, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.plan.budget.limit(c.priority), c.window);
        ASSERT_TRUE(c.plan.budget.pace.has_value());
        EXPECT_EQ(c.plan.budget.pace->limit(c.priority), c.pace);
        EXPECT_EQ(c.plan.budget.batchUnits(c.priority), c.batch);
    }
    EXPECT_EQ(GmailQuota::standard().budget.window, Duration(60s));
    EXPECT_EQ(GmailQuota::standard().budget.maxConcurrentRequests, 4);
    EXPECT_EQ(GmailQuota::standard().budget.maxCallsPerBatch, 50);
    EXPECT_EQ(GmailQuota::conservative().budget.maxCallsPerBatch, 50);
}

TEST(GmailQuota, ShippedPlanIsTheStandardOne) {
    EXPECT_EQ(GmailQuota::plan(), GmailQuota::standard());
    EXPECT_NE(GmailQuota::conservative(), GmailQuota::standard());
    EXPECT_NE(GmailQuota::conservative(), GmailQuota::plan());
}

GmailQuotaBudget budget(std::int64_t units, double share, std::int64_t interactive, std::int64_t background,
                        std::int64_t maxUnitsPerBatch, std::optional<GmailPace> pace) {
    GmailQuotaBudget result = GmailQuota::standard().budget;
    result.unitsPerWindow = units;
    result.usableShare = share;
    result.interactiveReserve = interactive;
    result.backgroundReserve = background;
    result.maxUnitsPerBatch = maxUnitsPerBatch;
    result.pace = pace;
    return result;
}

TEST(GmailQuotaBudget, NeverLimitsBelowOneUnit) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* name;
        GmailQuotaBudget budget;
        std::int64_t userInitiated, sync, background;  // window limits
        std::int64_t batchUserInitiated, batchSync, batchBackground;
    } cases[] = {
        {"reserve equal to the share", budget(100, 1.0, 100, 0, 50, std::nullopt), 100, 1, 1, 50, 50, 50},
        {"reserves beyond the share", budget(100, 0.5, 40, 400, 50, std::nullopt), 50, 10, 1, 50, 50, 50},
        {"share truncated toward zero", budget(15, 0.9, 0, 0, 50, std::nullopt), 13, 13, 13, 50, 50, 50},
        {"no share at all", budget(15000, 0.0, 0, 0, 50, std::nullopt), 1, 1, 1, 50, 50, 50},
        {"no pace: the batch limit for every priority", budget(15000, 0.9, 1500, 3000, 200, std::nullopt), 13500,
         12000, 9000, 200, 200, 200},
        {"pace reserves eat the second", budget(15000, 0.9, 0, 0, 500, GmailPace{100, 100, 50}), 13500, 13500, 13500,
         100, 1, 1},
        {"batch limit capped below the pace", budget(15000, 0.9, 0, 0, 60, GmailPace{200, 20, 30}), 13500, 13500,
         13500, 60, 60, 60},
        {"zero batch limit", budget(15000, 0.9, 0, 0, 0, std::nullopt), 13500, 13500, 13500, 1, 1, 1},
        {"reserves at the edge of the range", budget(100, 1.0, kMax, kMax, 50, GmailPace{10, kMax, kMax}), 100, 1, 1,
         10, 1, 1},
        {"negative reserves at the edge of the range", budget(kMax, 1.0, kMin, kMin, kMax, std::nullopt), kMax, kMax,
         kMax, kMax, kMax, kMax},
        {"share beyond the range", budget(kMax, 4.0, 0, 0, 50, std::nullopt), kMax, kMax, kMax, 50, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.budget.limit(userInitiated), c.userInitiated);
        EXPECT_EQ(c.budget.limit(sync), c.sync);
        EXPECT_EQ(c.budget.limit(background), c.background);
        EXPECT_EQ(c.budget.batchUnits(userInitiated), c.batchUserInitiated);
        EXPECT_EQ(c.budget.batchUnits(sync), c.batchSync);
        EXPECT_EQ(c.budget.batchUnits(background), c.batchBackground);
    }
}

TEST(GmailQuotaBudget, BudgetsDifferingOnlyInThePaceDiffer) {
    GmailQuotaBudget withPace = GmailQuota::standard().budget;
    GmailQuotaBudget withoutPace = withPace;
    withoutPace.pace.reset();
    EXPECT_NE(withPace, withoutPace);
    withoutPace.pace = GmailPace{200, 20, 30};
    EXPECT_EQ(withPace, withoutPace);
}

TEST(GmailPriority, OrdersByUrgencyAndKnowsOnlyItsRawValues) {
    EXPECT_LT(background, sync);
    EXPECT_LT(sync, userInitiated);
    EXPECT_EQ(kGmailPriorities, (std::array{background, sync, userInitiated}));
    const struct {
        std::int64_t raw;
        std::optional<GmailPriority> priority;
    } cases[] = {{-1, std::nullopt}, {0, background}, {1, sync}, {2, userInitiated}, {3, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(gmailPriorityFromRaw(c.raw), c.priority);
    }
}

TEST(GmailCost, FullCountsOnlyForThreadAndMessageFetches) {
    EXPECT_NE(GmailCost(GmailQuotaMethod::threadsGet, true), GmailCost(GmailQuotaMethod::threadsGet, false));
    EXPECT_NE(GmailCost(GmailQuotaMethod::messagesGet, true), GmailCost(GmailQuotaMethod::messagesGet));
    EXPECT_NE(GmailCost(GmailQuotaMethod::threadsGet), GmailCost(GmailQuotaMethod::messagesGet));
    EXPECT_EQ(GmailCost(GmailQuotaMethod::labelsList, true), GmailCost(GmailQuotaMethod::labelsList));
    EXPECT_FALSE(GmailCost(GmailQuotaMethod::watch, true).full());
}

}  // namespace
}  // namespace velmo
