/*
 * Turns a thread's bm25 value and date into one score, then orders results by it. A caller passes
 * the result of relevance to score, which works out recency itself; ranksBefore compares finished
 * scores.
 */
#include "core/queries/search_ranking.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo::SearchRanking {

double relevance(std::optional<double> bm25, std::optional<double> best) noexcept {
    if (!bm25 || !std::isfinite(*bm25)) return unscoredRelevance;
    if (!best || !std::isfinite(*best) || !(*best < 0)) return *bm25 < 0 ? 1.0 : unscoredRelevance;
    const double ratio = *bm25 / *best;
    if (ratio <= 0) return 0;
    return std::min(ratio, 1.0);
}

double recency(Timestamp date, Timestamp now) noexcept {
    std::int64_t age = 0;
    // Dates from far apart ends of the 64-bit range saturate rather than wrap.
    if (__builtin_sub_overflow(now.milliseconds, date.milliseconds, &age)) {
        // A date too far in the past counts as the greatest age, one too far ahead as age 0.
        age = now.milliseconds > date.milliseconds ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    if (age <= 0) return 1;
    return 1 / (1 + static_cast<double>(age) / static_cast<double>(recencyScale));
}

double score(double relevance, Timestamp date, Timestamp now) noexcept {
    const double r = std::isfinite(relevance) && relevance > 0 ? std::min(relevance, 1.0) : 0;
    return relevanceShare * r + (1 - relevanceShare) * recency(date, now);
}

bool ranksBefore(const Ranked& a, const Ranked& b) noexcept {
    // A NaN score would break the strict ordering that std::sort requires; score returns none,
    // since it replaces a non-finite relevance with 0.
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date > b.date;
    if (a.accountID != b.accountID) return a.accountID < b.accountID;
    return a.threadID < b.threadID;
}

}  // namespace velmo::SearchRanking
