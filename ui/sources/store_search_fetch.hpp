#pragma once
// One complete evaluation of a search against the mail database, made inside one read: the text
// resolved against the stored spaces, the local search's threads as rows with their location and
// excerpt, then the threads only Gmail found. A plain value, so equal evaluations can be dropped.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/actions/action_labels.hpp"
#include "core/queries/search_query.hpp"
#include "ui/search/resolved_search.hpp"
#include "ui/search/search_scope.hpp"
#include "ui/search/search_summary.hpp"
#include "ui/sources/local_action_marks.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Connection;
struct StoreMailbox;

struct StoreSearchFetch {
    using Date = std::chrono::system_clock::time_point;

    // What Gmail's search has answered so far in one search run.
    struct ProviderAnswer {
        std::int64_t version = 0;         // answers received; grows by one per answer
        std::vector<ThreadID> threads{};  // by account id ascending, each in Gmail's order

        bool operator==(const ProviderAnswer&) const = default;
    };

    // The most rows a result list holds; the local search is asked for one more, to tell a cut.
    static constexpr std::size_t maxRows = 200;
    // The excerpt reads at most this many characters of each of a thread's newest bodies.
    static constexpr std::int64_t excerptBodyCharacters = 12000;
    static constexpr std::int64_t excerptBodies = 3;
    static constexpr std::int64_t excerptSnippetTokens = 16;

    ResolvedSearch resolved{};
    std::vector<ThreadSummary> rows{};  // local matches in rank order, then Gmail's, newest first
    bool isMailboxComplete = true;      // true when no local search ran
    bool isTruncated = false;           // the local search found more than maxRows
    std::vector<std::string> unknownPlaces{};
    ListPhase phase = ListPhase::ready(false);
    LocalActionMarks marks{};               // empty when marks are not wanted
    std::vector<std::string> accountIDs{};  // the accounts searched, ascending
    std::int64_t providerVersion = 0;

    // The evaluation in the caller's read. Of the query only its account is used; the text and
    // scope are the query's search's. Throws every database error; nothing partial is returned.
    [[nodiscard]] static StoreSearchFetch load(Connection& db, const ThreadQuery& query, std::string_view text,
                                               const SearchScope& scope, const ActionLabels& labels,
                                               const ProviderAnswer& answer, bool withMarks, Date now);

    // The rows of these threads with their location, one statement per 200 ids; threads not
    // stored are missing. Throws database errors.
    [[nodiscard]] static std::unordered_map<ThreadID, ThreadSummary> rowsFor(const std::vector<ThreadID>& ids,
                                                                             const StoreMailbox& mailbox,
                                                                             std::string_view trashLabelID,
                                                                             Connection& db);

    // Why a local row matched, when its subject, snippet and participants do not show it: a piece
    // of a loaded body around the first search word, else (unless the search was broad) the
    // full-text index's snippet. `rowWords` hold the folded terms and senders, `textWords` the
    // folded terms alone. Throws database errors.
    [[nodiscard]] static std::optional<std::string> rowExcerpt(Connection& db, const ThreadSummary& row,
                                                               const SearchQuery& query,
                                                               const std::vector<std::string>& rowWords,
                                                               const std::vector<std::string>& textWords,
                                                               bool isBroad);
    // The first piece found in the thread's three newest loaded bodies; none without terms.
    [[nodiscard]] static std::optional<std::string> bodyExcerpt(Connection& db, const std::vector<std::string>& terms,
                                                                std::string_view accountID, std::string_view threadID);
    // A whitespace-bounded piece of the text around the earliest word-start match of a term,
    // compared without regard to case and accents, with "…" where it was cut. Offsets are UTF-16
    // units. Pure.
    [[nodiscard]] static std::optional<std::string> excerpt(std::string_view text,
                                                            const std::vector<std::string>& terms);

    // The search asks for something and can be put to Gmail: a criterion or a named place, no
    // unknown place, and a scope of all mail or a space.
    [[nodiscard]] bool canAskProvider() const;
    // The list answer: one "Results" section unless there are no rows, the rows' local state from
    // the marks as of `now`, and the summary with `provider` where Gmail can be asked at all.
    [[nodiscard]] ThreadListSnapshot snapshot(const ThreadQuery& query, SearchSummary::Provider provider,
                                              Date now) const;

    bool operator==(const StoreSearchFetch&) const = default;
};

}  // namespace velmo
