#pragma once
// The search box answered from the mail database alone: words from the full-text table
// `search_index`, filters from the thread, message, label and space tables, ranked by
// SearchRanking. Everything runs in the caller's open connection, inside one read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/queries/search_options.hpp"
#include "core/queries/search_query.hpp"
#include "core/queries/search_results.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;

namespace LocalSearch {

// The most full-text matches a run reads row by row; every caller passes it.
inline constexpr std::int64_t matchCap = 3000;
// A first in: space with at most this many threads is read from its member rows.
inline constexpr std::int64_t firstSpaceThreshold = 2000;

// What one run looks for, made from the query once its in: names are resolved.
struct Plan {
    std::optional<std::string> match{};  // the FTS5 expression of the terms and senders
    std::vector<std::string> to{};       // recipient values, none empty
    bool isUnread = false;
    bool hasAttachment = false;
    std::vector<std::string> spaceIDs{};
    std::optional<std::vector<std::string>> accountIDs{};
    bool readsFirstSpaceWhole = false;
    std::optional<std::string> labelID{};  // the label every thread must carry

    Plan(const SearchQuery& query, std::vector<std::string> spaceIDs,
         std::optional<std::vector<std::string>> accountIDs);

    bool operator==(const Plan&) const = default;
};

// The threads a run has found so far, each with its best bm25 and newest date.
struct Candidates {
    struct Entry {
        std::optional<double> bm25{};  // none when the thread came without a full-text score
        Timestamp date{};

        bool operator==(const Entry&) const = default;
    };
    std::unordered_map<ThreadRef, Entry> threads{};
};

struct SpaceResolution {
    std::vector<std::string> spaceIDs{};  // in typed-name order, repeats kept
    std::vector<std::string> unknownNames{};  // as typed

    bool operator==(const SpaceResolution&) const = default;
};

// The whole search. `trashLabelID` is the trash label's id (the same in every account); `now`
// dates the recency part of each score. Throws the database's errors; nothing partial is returned.
[[nodiscard]] SearchResults run(Connection& db, const SearchQuery& query, const SearchOptions& options,
                                std::string_view trashLabelID, Timestamp now,
                                std::int64_t matchCap = LocalSearch::matchCap);

// in: names to space ids. A name matches the space whose name equals it ignoring case, marks
// and width (the first in sidebar order), else the only space whose name begins with it; a name
// with no such space, or with several by prefix only, is unknown.
[[nodiscard]] SpaceResolution resolveSpaces(Connection& db, const std::vector<std::string>& names);

// Every searched account (absent: every account) has finished its backfill.
[[nodiscard]] bool mailboxIsComplete(Connection& db, const std::optional<std::vector<std::string>>& accountIDs);
// Every message of the searched accounts has its body stored.
[[nodiscard]] bool areBodiesLoaded(Connection& db, const std::optional<std::vector<std::string>>& accountIDs);

// Rows of `search_index` matching the expression, counted up to limit + 1 and no further.
[[nodiscard]] std::int64_t countMatches(Connection& db, std::string_view match, std::int64_t limit);

// The FTS5 MATCH text for search terms and sender filters against `search_index`, or none when
// neither yields a word. Only the letters and digits of the user's text enter it, each term and
// sender value as one quoted phrase, so no typed character can become FTS5 syntax: a term gets a
// prefix star when it is no phrase and its last word has two or more characters; a sender value
// always may and is limited to the `sender` column; all pieces are joined by AND.
[[nodiscard]] std::optional<std::string> matchExpression(const std::vector<SearchQuery::Term>& terms,
                                                         const std::vector<std::string>& from) noexcept;

}  // namespace LocalSearch
}  // namespace velmo
