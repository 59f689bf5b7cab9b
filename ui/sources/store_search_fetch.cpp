/*
 * Turns one search into a plain value and, later, into the list the screen shows. load resolves
 * the text against the stored spaces, runs the local search, and has rowsFor turn the hits into
 * rows with a location. appendProviderRows then fills whatever room is left under the cap from the
 * provider's answer, through the same rowsFor. The resolved query and the unknown places are set
 * before anything else is decided, since they settle whether a search runs and, in canAskProvider,
 * whether Gmail can be asked. snapshot works from the stored fields alone and needs no database.
 */
#include "ui/sources/store_search_fetch.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "core/queries/local_search.hpp"
#include "core/queries/search_options.hpp"
#include "core/store/timestamp.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/text/text_split.hpp"
#include "ui/search/search_highlight.hpp"
#include "ui/sources/store_list_phase.hpp"
#include "ui/sources/store_mailbox.hpp"
#include "ui/sources/store_statement.hpp"
#include "ui/sources/thread_summary_rows.hpp"

namespace velmo {
namespace {

constexpr char kSearchFetchLabelSeparator = '\x1e';
// This and the next number are positions in the rows that ThreadSummaryRows::byThreads selects; a
// change to its column order has to be carried over here.
constexpr int kSearchFetchLabelsColumn = 12;
constexpr int kSearchFetchInInboxColumn = 15;

bool isOutgoingScope(const SearchScope& scope) {
    return std::holds_alternative<SearchScope::Drafts>(scope.value) ||
           std::holds_alternative<SearchScope::Scheduled>(scope.value);
}

// Nothing to search for: neither a criterion nor a named place.
bool asksNothing(const ResolvedSearch& resolved) {
    // Spaces are cleared in a copy, so a query holding nothing but spaces counts as empty and
    // namesScope alone decides.
    SearchQuery withoutPlaces = resolved.query;
    withoutPlaces.spaces.clear();
    return withoutPlaces.isEmpty() && !resolved.namesScope;
}

SearchOptions searchFetchOptions(const ThreadQuery& query, const SearchScope& scope, const ActionLabels& labels) {
    SearchOptions options;
    // With a cap of 200 the search may return 201 hits; the extra one never becomes a row, it only
    // tells load that the list was cut.
    options.limit = static_cast<std::int64_t>(StoreSearchFetch::maxRows) + 1;
    if (query.accountID) options.accountIDs = std::vector<std::string>{*query.accountID};
    options.remote = SearchOptions::Remote::never;
    if (std::holds_alternative<SearchScope::Sent>(scope.value)) options.requiredLabelID = labels.sent;
    if (std::holds_alternative<SearchScope::Trash>(scope.value)) {
        options.requiredLabelID = labels.trash;
        options.includesTrash = true;
    }
    options.listsNewest = true;
    return options;
}

// Gmail's threads the local search did not find, when room is left under the row cap: stored,
// outside the trash and inside every named space, newest first.
void appendProviderRows(Connection& db, StoreSearchFetch& fetch, const std::vector<ThreadID>& local,
                        const StoreSearchFetch::ProviderAnswer& answer, const StoreMailbox& mailbox,
                        std::string_view trashLabelID) {
    const std::set<ThreadID> localSet(local.begin(), local.end());
    std::vector<ThreadID> kept;
    for (const ThreadID& id : answer.threads) {
        if (localSet.contains(id)) continue;
        // The binary search relies on load having sorted accountIDs. When the query's account is
        // not stored the list is empty, and every thread is dropped here.
        if (!std::ranges::binary_search(fetch.accountIDs, id.accountID)) continue;
        kept.push_back(id);
    }
    // Stopping at a full list also keeps the subtraction for the room below from wrapping, as both
    // sizes are unsigned.
    if (kept.empty() || fetch.rows.size() >= StoreSearchFetch::maxRows) return;

    const auto found = StoreSearchFetch::rowsFor(kept, mailbox, trashLabelID, db);
    std::vector<ThreadSummary> rows;
    for (const ThreadID& id : kept) {
        const auto row = found.find(id);
        if (row == found.end()) continue;
        if (row->second.match && row->second.match->location == ThreadLocation::trash) continue;
        // With no named space the list is empty and all_of is true, so the row stays.
        const bool inEverySpace = std::ranges::all_of(fetch.resolved.spaceIDs, [&row](const std::string& space) {
            return std::ranges::find(row->second.spaceIDs, space) != row->second.spaceIDs.end();
        });
        if (!inEverySpace) continue;
        rows.push_back(row->second);
    }
    // Rows of the same date go by thread id, so "p1" comes before "p2" whatever the answer's
    // order. Equal thread ids from two accounts keep the order of the answer.
    std::ranges::stable_sort(rows, [](const ThreadSummary& a, const ThreadSummary& b) {
        if (a.lastDate != b.lastDate) return a.lastDate > b.lastDate;
        return a.id.threadID < b.id.threadID;
    });
    // With 199 local rows the room is 1, and of five provider rows only the newest is left.
    const std::size_t room = StoreSearchFetch::maxRows - fetch.rows.size();
    if (rows.size() > room) rows.resize(room);
    for (ThreadSummary& row : rows) {
        if (row.match) row.match->isFromProvider = true;
        fetch.rows.push_back(std::move(row));
    }
}

}  // namespace

StoreSearchFetch StoreSearchFetch::load(Connection& db, const ThreadQuery& query, std::string_view text,
                                        const SearchScope& scope, const ActionLabels& labels,
                                        const ProviderAnswer& answer, bool withMarks, Date now) {
    const StoreMailbox mailbox = StoreMailbox::load(db);
    std::vector<SearchSpace> spaces;
    spaces.reserve(mailbox.spaces.size());
    for (const auto& space : mailbox.spaces) spaces.push_back(SearchSpace{space.id, space.name});

    StoreSearchFetch fetch;
    fetch.resolved = ResolvedSearch(text, scope, spaces);
    // Without an account in the query every stored account is covered; with one, that account
    // alone, or none if it is not stored.
    for (const auto& entry : mailbox.addresses) {
        if (!query.accountID || entry.first == *query.accountID) fetch.accountIDs.push_back(entry.first);
    }
    // The map is ordered by id already; plain string order is what the run and Gmail's answer use.
    std::ranges::sort(fetch.accountIDs);
    fetch.phase = StoreListPhase::current(db);
    if (withMarks) fetch.marks = loadLocalActionMarks(db);
    fetch.unknownPlaces = fetch.resolved.unknownPlaces;
    fetch.providerVersion = answer.version;

    // The fields set so far are enough for snapshot. The rest keep their defaults: no rows, not
    // truncated, and a mailbox that counts as complete.
    if (asksNothing(fetch.resolved) || !fetch.unknownPlaces.empty() || isOutgoingScope(fetch.resolved.scope)) {
        return fetch;
    }

    const SearchResults results =
        LocalSearch::run(db, fetch.resolved.query, searchFetchOptions(query, fetch.resolved.scope, labels),
                         labels.trash, Timestamp::fromDate(now));
    fetch.isMailboxComplete = results.isMailboxComplete;
    // Places the search itself reports as unknown are added once each. Rows are still built after
    // this, but canAskProvider turns false.
    for (const std::string& place : results.unknownSpaces) {
        if (std::ranges::find(fetch.unknownPlaces, place) == fetch.unknownPlaces.end()) {
            fetch.unknownPlaces.push_back(place);
        }
    }

    std::vector<ThreadID> local;
    local.reserve(std::min(results.hits.size(), maxRows));
    for (const SearchHit& hit : results.hits) {
        // Tested before the push, so exactly 200 hits are not a cut; only the 201st sets the flag.
        if (local.size() == maxRows) {
            fetch.isTruncated = true;
            break;
        }
        local.push_back(ThreadID{hit.thread.accountID, hit.thread.id});
    }

    const auto found = rowsFor(local, mailbox, labels.trash, db);
    const std::vector<std::string> rowWords = SearchHighlight::terms(fetch.resolved.query.terms,
                                                                     fetch.resolved.query.from);
    const std::vector<std::string> textWords = SearchHighlight::terms(fetch.resolved.query.terms, {});
    fetch.rows.reserve(local.size());
    // Walking the hits and not the unordered map keeps the rank order. A hit without a stored row
    // is skipped, which leaves more room for the provider.
    for (const ThreadID& id : local) {
        const auto row = found.find(id);
        if (row == found.end()) continue;
        ThreadSummary summary = row->second;
        // The match can be dereferenced unchecked because rowsFor gives one to every row it
        // returns.
        summary.match->excerpt =
            rowExcerpt(db, summary, fetch.resolved.query, rowWords, textWords, results.isBroad);
        fetch.rows.push_back(std::move(summary));
    }

    appendProviderRows(db, fetch, local, answer, mailbox, labels.trash);
    return fetch;
}

std::unordered_map<ThreadID, ThreadSummary> StoreSearchFetch::rowsFor(const std::vector<ThreadID>& ids,
                                                                      const StoreMailbox& mailbox,
                                                                      std::string_view trashLabelID,
                                                                      Connection& db) {
    std::unordered_map<ThreadID, ThreadSummary> rows;
    rows.reserve(ids.size());
    // 450 ids give batches of 200, 200 and 50; an empty list runs no statement.
    for (std::size_t begin = 0; begin < ids.size(); begin += maxRows) {
        const std::size_t end = std::min(ids.size(), begin + maxRows);
        const std::vector<ThreadID> batch(ids.begin() + static_cast<std::ptrdiff_t>(begin),
                                          ids.begin() + static_cast<std::ptrdiff_t>(end));
        const StoreStatement statement = ThreadSummaryRows::byThreads(batch);
        db.forEachRow(statement.sql, statement.bound(), [&](const Row& row) {
            ThreadSummary summary = ThreadSummaryRows::decode(row, mailbox);
            const std::string labels = row.optionalText(kSearchFetchLabelsColumn).value_or("");
            const auto pieces = splitText(labels, kSearchFetchLabelSeparator);
            // Whole pieces are compared, so a label whose id merely contains the trash label's id
            // does not count.
            const bool trashed = std::ranges::find(pieces, trashLabelID) != pieces.end();
            SearchMatch match;
            // The order ranks the states: a trashed thread is in the trash even if its inbox flag
            // is set, and a snoozed one is shown as later only when it is not in the inbox.
            if (trashed) match.location = ThreadLocation::trash;
            else if (row.boolean(kSearchFetchInInboxColumn)) match.location = ThreadLocation::inbox;
            else if (summary.snoozedUntil) match.location = ThreadLocation::later;
            else match.location = ThreadLocation::archive;
            summary.match = std::move(match);
            // The key is taken out first because the summary that holds it is moved in the same
            // call.
            ThreadID id = summary.id;
            rows.insert_or_assign(std::move(id), std::move(summary));
        });
    }
    return rows;
}

bool StoreSearchFetch::canAskProvider() const {
    const bool searchesThreads = std::holds_alternative<SearchScope::AllMail>(resolved.scope.value) ||
                                 std::holds_alternative<SearchScope::Space>(resolved.scope.value);
    return !asksNothing(resolved) && unknownPlaces.empty() && searchesThreads;
}

ThreadListSnapshot StoreSearchFetch::snapshot(const ThreadQuery& query, SearchSummary::Provider provider,
                                              Date now) const {
    // A provider state passed for a search Gmail cannot take, such as one of sent mail, is
    // replaced by unavailable.
    const SearchSummary::Provider shown = canAskProvider() ? provider : SearchSummary::Provider::unavailable;
    SearchSummary summary(resolved, isMailboxComplete, isTruncated, shown);
    summary.unknownPlaces = unknownPlaces;

    ThreadListSnapshot snapshot;
    snapshot.query = query;
    snapshot.phase = phase;
    snapshot.search = std::move(summary);
    // The summary is already in place, so an empty result still reports its terms and unknown
    // places.
    if (rows.empty()) return snapshot;
    // The marks are applied to a copy, so the same fetch can give another snapshot at a later
    // `now`.
    std::vector<ThreadSummary> shownRows = rows;
    if (!marks.marks.empty()) {
        for (ThreadSummary& row : shownRows) row.localState = marks.localState(row.id, now);
    }
    const ThreadSection::ID id = ThreadSection::ID::results();
    snapshot.sections.push_back(ThreadSection{id, std::string(title(id)), ThreadSlice(std::move(shownRows))});
    return snapshot;
}

}  // namespace velmo
