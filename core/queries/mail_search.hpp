#pragma once
// The search service: the local full-text search over the mail database, then, when the options
// ask for it, Gmail's own search of each account at once, whose threads the local search missed
// come after the local hits. Beside it, work inside a read the caller holds (the local search and
// a thread's snippet) and the rebuild of the full-text index.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/remote_mail_searching.hpp"
#include "core/queries/search_options.hpp"
#include "core/queries/search_query.hpp"
#include "core/queries/search_results.hpp"
#include "core/store/store.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

class Connection;

class MailSearch final {
public:
    using Clock = std::function<Timestamp()>;

    // The most full-text matches one local search reads row by row.
    static constexpr std::int64_t matchCap = 3000;
    // The widest snippet, in tokens.
    static constexpr std::int64_t maxSnippetTokens = 64;

    // One searcher per account: of two with the same account id, the first in the list stays.
    MailSearch(Store store, SystemLabels labels, const std::vector<std::shared_ptr<RemoteMailSearching>>& remotes,
               Clock now);

    // The local hits, then, unless the query is empty, names an unknown space or the limit is 0
    // or less, the threads only the chosen searchers found (never: none; whenIncomplete: those of
    // accounts whose backfill has not ended; always: all; only the searched accounts), newest
    // first, as many as the limit leaves. A failing searcher adds nothing and sets remoteFailed;
    // the local search's and the store's failures, and a cancellation seen once every searcher
    // has answered, fail the search.
    [[nodiscard]] asio::awaitable<SearchResults> search(std::string text, SearchOptions options) const;
    [[nodiscard]] asio::awaitable<SearchResults> search(SearchQuery query, SearchOptions options) const;
    // The local search alone, in one read.
    [[nodiscard]] asio::awaitable<SearchResults> searchLocally(std::string text, SearchOptions options) const;
    [[nodiscard]] asio::awaitable<SearchResults> searchLocally(SearchQuery query, SearchOptions options) const;
    // Every message of the given accounts (absent: of all) has its body stored.
    [[nodiscard]] asio::awaitable<bool> areBodiesLoaded(std::optional<std::vector<std::string>> accountIDs) const;

    // The local search inside the caller's read, with the match cap.
    [[nodiscard]] static SearchResults localResults(Connection& db, const SearchQuery& query,
                                                    const SearchOptions& options, std::string_view trashLabelID,
                                                    Timestamp now);
    // One line of the body of the thread's newest message matching the query's terms, `tokens`
    // words wide (clamped to 1...64), "…" where text is left out and runs of white space made one
    // space; none when the query has no term, nothing matches or the line is empty.
    [[nodiscard]] static std::optional<std::string> snippet(Connection& db, const SearchQuery& query,
                                                            std::string_view accountID, std::string_view threadID,
                                                            std::int64_t tokens);

private:
    Store store_;
    SystemLabels labels_;
    std::map<std::string, std::shared_ptr<RemoteMailSearching>> remotes_;
    Clock now_;
};

// Every row of the full-text index written again from the messages, their threads and bodies, in
// one write transaction; rows that belong to no message as they name it go first. Gives the
// number of rows written.
[[nodiscard]] asio::awaitable<std::int64_t> rebuildSearchIndex(Store store);

}  // namespace velmo
