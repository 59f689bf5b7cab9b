/*
 * Checks the ranking arithmetic against values worked out by hand, then the order that results
 * take when sorted by it. Dates are given as ages in days before one fixed moment, so no result
 * depends on the clock. Later tests feed in missing, infinite and extreme values to show that
 * relevance, recency and score keep their ranges, and the last two sort whole lists through
 * ranksBefore.
 */
#include "core/queries/search_ranking.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmo {
namespace {

// One day in milliseconds; thirty of them make exactly recencyScale, so an age of 30 days gives a
// recency of one half.
constexpr std::int64_t kSearchRankingDay = 86'400'000;
const Timestamp kSearchRankingNow{1'765'000'000'000};

// A negative number of days gives a date in the future.
Timestamp daysAgo(std::int64_t days) { return Timestamp{kSearchRankingNow.milliseconds - days * kSearchRankingDay}; }

// At 60 days recency is 1 / (1 + 2), a third, and the best match scores 0.6 + 0.4 / 3. At 90 days
// it is a quarter, which gives 0.6 + 0.1 = 0.7, the same as an unscored thread of today with 0.3 +
// 0.4.
TEST(SearchRanking, GivesTheWorkedValues) {
    const struct {
        const char* name;
        std::optional<double> bm25;
        std::int64_t ageInDays;
        double relevance;
        double recency;
        double score;
    } cases[] = {
        {"best match, today", -10, 0, 1, 1, 1.0},
        {"best match, 30 days old", -10, 30, 1, 0.5, 0.8},
        {"half-strength match, today", -5, 0, 0.5, 1, 0.7},
        {"thread without a score, today", std::nullopt, 0, 0.5, 1, 0.7},
        {"best match, 60 days old", -10, 60, 1, 1.0 / 3, 0.6 + 0.4 / 3},
        {"best match, 90 days old", -10, 90, 1, 0.25, 0.7},
        {"thread without a score, 30 days old", std::nullopt, 30, 0.5, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The best of the run is -10 throughout, so a bm25 of -5 has relevance 0.5. The result
        // goes on into score below, as it would in a ranking.
        const double relevance = SearchRanking::relevance(c.bm25, -10.0);
        EXPECT_DOUBLE_EQ(relevance, c.relevance);
        EXPECT_DOUBLE_EQ(SearchRanking::recency(daysAgo(c.ageInDays), kSearchRankingNow), c.recency);
        EXPECT_DOUBLE_EQ(SearchRanking::score(relevance, daysAgo(c.ageInDays), kSearchRankingNow), c.score);
    }
    EXPECT_NEAR(SearchRanking::score(1, daysAgo(60), kSearchRankingNow), 0.7333, 0.0001);
}

// Without a usable bm25 the relevance is 0.5, whatever the best. Without a usable best, a negative
// bm25 counts as a full match and anything else as unscored. A bm25 of 0 therefore gives 0.5 alone
// but 0 against a best of -10.
TEST(SearchRanking, RelevanceWithAndWithoutAUsableBest) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::optional<double> bm25;
        std::optional<double> best;
        double relevance;
    } cases[] = {
        {"a match without a best", -2, std::nullopt, 1},
        {"a match with best 0", -2, 0, 1},
        {"a match with a positive best", -2, 3, 1},
        {"a match with an infinite best", -2, -infinity, 1},
        {"bm25 0 without a best", 0, std::nullopt, 0.5},
        {"bm25 1 without a best", 1, std::nullopt, 0.5},
        {"no bm25", std::nullopt, -10, 0.5},
        {"bm25 not a number", nan, -10, 0.5},
        {"bm25 infinite", -infinity, -10, 0.5},
        {"the best itself", -10, -10, 1},
        {"half the best", -5, -10, 0.5},
        {"better than the best is clamped", -20, -10, 1},
        {"bm25 0 against a best", 0, -10, 0},
        {"a positive bm25 against a best", 2, -10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SearchRanking::relevance(c.bm25, c.best), c.relevance);
    }
}

TEST(SearchRanking, RecencyStaysWithinZeroAndOne) {
    EXPECT_EQ(SearchRanking::recency(Timestamp{kSearchRankingNow.milliseconds + kSearchRankingDay}, kSearchRankingNow), 1);  // dated in the future
    EXPECT_EQ(SearchRanking::recency(kSearchRankingNow, kSearchRankingNow), 1);
    const Timestamp oldest{std::numeric_limits<std::int64_t>::min()};
    const Timestamp newest{std::numeric_limits<std::int64_t>::max()};
    // The greatest age still leaves about 3e-10, which is above 0.
    EXPECT_GT(SearchRanking::recency(oldest, newest), 0);  // an age past 64 bits saturates
    // This difference overflows the other way and counts as age 0, like any future date.
    EXPECT_EQ(SearchRanking::recency(newest, oldest), 1);
}

TEST(SearchRanking, ScoresStayWithinZeroAndOne) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // An infinite relevance counts as 0, not as 1.
    for (const double relevance : {-1.0, 0.0, 0.5, 1.0, 7.0, nan, std::numeric_limits<double>::infinity()}) {
        for (const std::int64_t age : {-30, 0, 1, 365, 36500}) {
            SCOPED_TRACE(std::to_string(relevance) + " at " + std::to_string(age) + " days");
            const double score = SearchRanking::score(relevance, daysAgo(age), kSearchRankingNow);
            // Even with relevance 0 the recency part keeps the score above 0: at 36500 days it is
            // about 0.4 / 1218, or 0.0003.
            EXPECT_GT(score, 0);
            EXPECT_LE(score, 1);
        }
    }
    // Relevance beyond 1 counts as 1, and what is not a finite positive number counts as 0.
    EXPECT_DOUBLE_EQ(SearchRanking::score(7, kSearchRankingNow, kSearchRankingNow), 1);
    // Only recency is left: 0.4 × 0.5.
    EXPECT_DOUBLE_EQ(SearchRanking::score(nan, daysAgo(30), kSearchRankingNow), 0.2);
}

TEST(SearchRanking, OrdersByScoreThenDateThenIds) {
    using SearchRanking::Ranked;
    const double unscoredToday = SearchRanking::score(SearchRanking::relevance(std::nullopt, -10), kSearchRankingNow, kSearchRankingNow);
    const double bestNinetyDaysOld = SearchRanking::score(SearchRanking::relevance(-10, -10), daysAgo(90), kSearchRankingNow);
    // Makes sure that the two threads tie on score at 0.7, so that their dates decide and the
    // newer, unscored one comes first.
    ASSERT_DOUBLE_EQ(unscoredToday, bestNinetyDaysOld);

    std::vector<Ranked> results = {
        {bestNinetyDaysOld, daysAgo(90), "a1", "old-best"},
        {0.9, daysAgo(5), "a1", "top"},
        {0.5, daysAgo(1), "b", "t1"},
        {0.5, daysAgo(1), "a2", "t9"},
        {0.5, daysAgo(1), "a2", "t1"},
        {0.5, daysAgo(2), "a0", "t0"},
        {unscoredToday, kSearchRankingNow, "a1", "new-unscored"},
    };
    std::reverse(results.begin(), results.end());
    std::sort(results.begin(), results.end(), SearchRanking::ranksBefore);
    std::vector<std::string> order;
    for (const auto& result : results) order.push_back(std::string(result.accountID) + "/" + std::string(result.threadID));
    // Among the threads scoring 0.5, a0/t0 comes last despite the lowest account id, because its
    // date is a day older. The other three share a date and go by account, then thread.
    EXPECT_EQ(order, (std::vector<std::string>{"a1/top", "a1/new-unscored", "a1/old-best", "a2/t1", "a2/t9", "b/t1",
                                               "a0/t0"}));
}

// With neither bm25 nor a best, each relevance is 0.5 and the score is 0.3 + 0.4 × recency, which
// falls with age. The two threads dated now tie on score and date, so account a precedes b even
// though t0 sorts before t1.
TEST(SearchRanking, WithoutScoresTheNewestComeFirst) {
    using SearchRanking::Ranked;
    const auto unscored = [](Timestamp date) {
        return SearchRanking::score(SearchRanking::relevance(std::nullopt, std::nullopt), date, kSearchRankingNow);
    };
    std::vector<Ranked> results = {{unscored(daysAgo(3)), daysAgo(3), "a", "t3"},
                                   {unscored(kSearchRankingNow), kSearchRankingNow, "b", "t0"},
                                   {unscored(kSearchRankingNow), kSearchRankingNow, "a", "t1"},
                                   {unscored(daysAgo(1)), daysAgo(1), "a", "t2"}};
    std::sort(results.begin(), results.end(), SearchRanking::ranksBefore);
    std::vector<std::string_view> threads;
    for (const auto& result : results) threads.push_back(result.threadID);
    EXPECT_EQ(threads, (std::vector<std::string_view>{"t1", "t0", "t2", "t3"}));
}

}  // namespace
}  // namespace velmo
