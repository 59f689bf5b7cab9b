/*
 * Runs a search in up to four steps: a local read, a choice of remote searchers, their answers,
 * and a second read that turns thread ids the local search missed into hits. The local hits keep
 * their places, and the remote ones are sorted and cut to the room left. The store is read between
 * suspensions, not in one transaction, so the second read checks trash, spaces and labels again
 * for itself. The snippet and local search functions work on a connection the caller already
 * holds.
 */
#include "core/queries/mail_search.hpp"

#include <asio/cancellation_state.hpp>
#include <asio/this_coro.hpp>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <set>
#include <utility>

#include "core/queries/local_search.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/search_index_row.hpp"
#include "core/store/thread_ref.hpp"
#include "core/store/thread_space.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/grapheme_clusters.hpp"

namespace velmo {
namespace {

constexpr std::string_view kMailSearchIncompleteAccounts = "SELECT id FROM account WHERE backfill_done_at IS NULL";
constexpr std::string_view kMailSearchInLabel = R"sql(
SELECT EXISTS (SELECT 1 FROM thread_label WHERE account_id = :accountID AND thread_id = :threadID AND label_id = :labelID)
)sql";
// Column 2, counted from 0, is the body. CROSS JOIN makes SQLite go through the thread's messages
// first and look up each index row by rowid, so an index row must share its message's rowid.
constexpr std::string_view kMailSearchSnippet = R"sql(
SELECT snippet(search_index, 2, '', '', '…', :tokens)
FROM message m CROSS JOIN search_index ON search_index.rowid = m.rowid
WHERE m.account_id = :accountID AND m.thread_id = :threadID AND search_index MATCH :match
ORDER BY m.date DESC LIMIT 1
)sql";


using MailSearchSearchers = std::vector<std::shared_ptr<RemoteMailSearching>>;

bool carriesLabel(Connection& db, const ThreadRef& ref, std::string_view labelID) {
    return db.fetchInt64(kMailSearchInLabel,
                         {{":accountID", ref.accountID}, {":threadID", ref.threadID}, {":labelID", labelID}})
               .value_or(0) != 0;
}

// The threads only the searchers found, as hits: never trashed, only those in every in: space of
// the query and, when the options require a label, carrying it; threads the store lacks are left
// out.
std::vector<SearchHit> loadRemoteHits(Connection& db, const std::vector<std::string>& spaceNames,
                                      const std::vector<ThreadRef>& refs, std::string_view trashLabelID,
                                      const std::optional<std::string>& requiredLabelID) {
    // Without an in: name this list is empty, and the all_of below then holds for any thread.
    const std::vector<std::string> spaceIDs = LocalSearch::resolveSpaces(db, spaceNames).spaceIDs;
    std::vector<SearchHit> hits;
    // The set drops repeats, so an id that a searcher gives twice is loaded once.
    for (const ThreadRef& ref : std::set<ThreadRef>(refs.begin(), refs.end())) {
        if (carriesLabel(db, ref, trashLabelID)) continue;
        std::optional<MailThread> thread = MailThread::fetchOne(db, ref.accountID, ref.threadID);
        if (!thread) continue;
        std::vector<std::string> threadSpaces = ThreadSpace::spaceIDs(db, ref.accountID, ref.threadID);
        const bool inEverySpace = std::all_of(spaceIDs.begin(), spaceIDs.end(), [&threadSpaces](const std::string& id) {
            return std::find(threadSpaces.begin(), threadSpaces.end(), id) != threadSpaces.end();
        });
        if (!inEverySpace) continue;
        if (requiredLabelID && !carriesLabel(db, ref, *requiredLabelID)) continue;
        // A remote hit has score 0 and is marked as no local match. The thread and its spaces are
        // moved from here, so the checks on them must come before.
        hits.push_back(SearchHit{std::move(*thread), 0, std::move(threadSpaces), false});
    }
    return hits;
}

}  // namespace

MailSearch::MailSearch(Store store, SystemLabels labels, const std::vector<std::shared_ptr<RemoteMailSearching>>& remotes,
                       Clock now)
    : store_(std::move(store)), labels_(std::move(labels)), now_(std::move(now)) {
    // The searchers are dereferenced at once, so the list must hold no null pointer. try_emplace
    // leaves an existing entry alone, which is what keeps the first of two.
    for (const auto& remote : remotes) remotes_.try_emplace(remote->accountID(), remote);
}

asio::awaitable<SearchResults> MailSearch::search(std::string text, SearchOptions options) const {
    co_return co_await search(SearchQuery(text), std::move(options));
}

asio::awaitable<SearchResults> MailSearch::searchLocally(std::string text, SearchOptions options) const {
    co_return co_await searchLocally(SearchQuery(text), std::move(options));
}

asio::awaitable<SearchResults> MailSearch::searchLocally(SearchQuery query, SearchOptions options) const {
    const Timestamp now = now_();
    // The lambda refers to the coroutine's parameters, which live in its frame until the read
    // ends, and to labels_, so this MailSearch must outlive the awaited search.
    auto local = [&query, &options, &trash = labels_.trash, now](Connection& db) {
        return localResults(db, query, options, trash, now);
    };
    Store store = store_;
    co_return co_await store.read(std::move(local));
}

asio::awaitable<SearchResults> MailSearch::search(SearchQuery query, SearchOptions options) const {
    SearchResults results = co_await searchLocally(query, options);
    // Tested after the local search because unknown space names are known only from its results.
    if (query.isEmpty() || !results.unknownSpaces.empty() || options.limit <= 0) co_return results;

    Store store = store_;
    MailSearchSearchers chosen;
    if (options.remote != SearchOptions::Remote::never) {
        // Absent means no restriction, while an empty list lets no account through. With
        // whenIncomplete and each backfill done the list is empty, so nobody is asked; with always
        // it stays absent.
        std::optional<std::vector<std::string>> incomplete;
        if (options.remote == SearchOptions::Remote::whenIncomplete) {
            auto readIncomplete = [](Connection& db) {
                return db.fetchAll(kMailSearchIncompleteAccounts, {}, [](const Row& row) { return row.text(0); });
            };
            incomplete = co_await store.read(std::move(readIncomplete));
        }
        const auto listed = [](const std::optional<std::vector<std::string>>& ids, const std::string& id) {
            return !ids || std::find(ids->begin(), ids->end(), id) != ids->end();
        };
        // The map keeps them in account id order.
        for (const auto& entry : remotes_) {
            if (listed(options.accountIDs, entry.first) && listed(incomplete, entry.first)) chosen.push_back(entry.second);
        }
    }
    if (chosen.empty()) co_return results;

    std::vector<RemoteSearchAnswer> answers = co_await askRemoteSearchers(chosen, query, options.limit);
    // A cancellation that came while the searchers worked is raised here, before the second read
    // starts.
    if (cancellationArrived(co_await asio::this_coro::cancellation_state)) std::rethrow_exception(cancellationError());

    std::map<std::string, std::vector<std::string>> answered;
    bool failed = false;
    for (RemoteSearchAnswer& answer : answers) {
        if (answer.ids) {
            // An answer without ids still makes an entry, so a searcher that found nothing counts
            // as having answered.
            answered[answer.accountID] = std::move(*answer.ids);
        } else {
            failed = true;
        }
    }
    // Both flags can be true together, when one account answers and another fails. They are set
    // before the early return below, so they hold even if no thread is added.
    results.includesRemote = !answered.empty();
    results.remoteFailed = failed;

    std::set<ThreadRef> local;
    for (const SearchHit& hit : results.hits) local.insert(hit.ref());
    std::vector<ThreadRef> remoteOnly;
    for (const auto& entry : answered) {
        for (const std::string& threadID : entry.second) {
            ThreadRef ref{entry.first, threadID};
            if (!local.contains(ref)) remoteOnly.push_back(std::move(ref));
        }
    }
    if (remoteOnly.empty()) co_return results;

    auto load = [&query, &remoteOnly, &trash = labels_.trash, &options](Connection& db) {
        return loadRemoteHits(db, query.spaces, remoteOnly, trash, options.requiredLabelID);
    };
    std::vector<SearchHit> remoteHits = co_await store.read(std::move(load));
    // Account and thread id break ties in date, giving a fixed order, which std::sort would not
    // promise for equal elements. The sort must come before the cut, or newer threads could be
    // lost to older ones.
    std::sort(remoteHits.begin(), remoteHits.end(), [](const SearchHit& a, const SearchHit& b) {
        if (a.thread.lastDate != b.thread.lastDate) return b.thread.lastDate < a.thread.lastDate;
        if (a.thread.accountID != b.thread.accountID) return a.thread.accountID < b.thread.accountID;
        return a.thread.id < b.thread.id;
    });
    const auto localCount = static_cast<std::int64_t>(results.hits.size());
    // With a limit of 12 and 8 local hits there is room for 4. The lower bound of 0 keeps a full
    // local list from giving a negative count, which would move the end iterator below backwards.
    const std::int64_t room = std::max<std::int64_t>(options.limit - localCount, 0);
    const auto kept = static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(remoteHits.size())));
    results.hits.insert(results.hits.end(), std::make_move_iterator(remoteHits.begin()),
                        std::make_move_iterator(remoteHits.begin() + static_cast<std::ptrdiff_t>(kept)));
    co_return results;
}

asio::awaitable<bool> MailSearch::areBodiesLoaded(std::optional<std::vector<std::string>> accountIDs) const {
    auto read = [&accountIDs](Connection& db) { return LocalSearch::areBodiesLoaded(db, accountIDs); };
    Store store = store_;
    co_return co_await store.read(std::move(read));
}

SearchResults MailSearch::localResults(Connection& db, const SearchQuery& query, const SearchOptions& options,
                                       std::string_view trashLabelID, Timestamp now) {
    return LocalSearch::run(db, query, options, trashLabelID, now, matchCap);
}

std::optional<std::string> MailSearch::snippet(Connection& db, const SearchQuery& query, std::string_view accountID,
                                               std::string_view threadID, std::int64_t tokens) {
    // Only terms make a snippet: a query of filters alone, such as from:ann, yields no expression,
    // and a MATCH is never run for it.
    const std::optional<std::string> match = LocalSearch::matchExpression(query.terms, {});
    if (!match) return std::nullopt;
    // The outer optional is absent when no row matched, the inner one when the row's snippet is
    // NULL. In the match string, the parentheses make the body filter cover the whole expression
    // instead of its first part.
    const std::optional<std::optional<std::string>> text =
        db.fetchOne(kMailSearchSnippet,
                    {{":tokens", std::clamp<std::int64_t>(tokens, 1, maxSnippetTokens)},
                     {":accountID", accountID},
                     {":threadID", threadID},
                     {":match", "{body} : (" + *match + ")"}},
                    [](const Row& row) { return row.optionalText(0); });
    if (!text || !*text) return std::nullopt;
    std::string line = singleSpaced(**text);
    if (line.empty()) return std::nullopt;
    return line;
}

// The store is taken by value, so the coroutine's frame holds its own copy while the write is
// under way.
asio::awaitable<std::int64_t> rebuildSearchIndex(Store store) {
    auto rebuild = [](Connection& db) { return SearchIndexRow::rebuild(db); };
    co_return co_await store.write(std::move(rebuild));
}

}  // namespace velmo
