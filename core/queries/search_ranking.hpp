#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/store/timestamp.hpp"

namespace velmo::SearchRanking {

// Weights given to FTS5's bm25 in the column order of `search_index`: subject, sender, body.
// The unindexed columns after them keep FTS5's default.
inline constexpr std::array<double, 3> columnWeights = {8.0, 4.0, 1.0};
// Relevance's share of a score; recency takes the rest.
inline constexpr double relevanceShare = 0.6;
// The age, in milliseconds (30 days), at which recency has fallen to one half.
inline constexpr std::int64_t recencyScale = 2'592'000'000;
// The relevance of a thread without a usable bm25 value.
inline constexpr double unscoredRelevance = 0.5;

// A thread's bm25 against the run's best (smallest: bm25 is negative for matches, and more
// negative is better) as a number in 0...1; the best match of a run has 1.
[[nodiscard]] double relevance(std::optional<double> bm25, std::optional<double> best) noexcept;
// 1 / (1 + age / 30 days), in (0, 1]; a date now or in the future gives 1.
[[nodiscard]] double recency(Timestamp date, Timestamp now) noexcept;
// 0.6 × relevance + 0.4 × recency, in 0...1.
[[nodiscard]] double score(double relevance, Timestamp date, Timestamp now) noexcept;

// One result as the order sees it.
struct Ranked {
    double score = 0;
    Timestamp date;  // the thread's newest date
    std::string_view accountID;
    std::string_view threadID;
};

// The order of results: score highest first, then newest first, then account id and thread id
// in ascending text order. The later keys break exact ties only and make the order total, so it
// never depends on the order in which results were gathered.
[[nodiscard]] bool ranksBefore(const Ranked& a, const Ranked& b) noexcept;

}  // namespace velmo::SearchRanking
