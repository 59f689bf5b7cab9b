// Where an open search can look further, all mail or Gmail's own search, and the line that ends
// its list, all read from the last results the list gave.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/commands/search_keys_hint.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {

bool InboxSearch::canWidenSearch() const {
    if (!session.get()) return false;
    // A search of all mail can still be held to one account by the query; widening then has that
    // limit left to lift. Any other scope can be widened.
    if (std::holds_alternative<SearchScope::AllMail>(searchScope().value)) return fields_.query->accountID.has_value();
    return true;
}

void InboxSearch::widenSearch() {
    if (canWidenSearch()) setSearchScope(SearchScope::allMail());
}

bool InboxSearch::canSearchProvider() const {
    const auto& open = session.get();
    if (!open) return false;
    if (resolvedSearch() && isSearchBlank()) return false;
    if (fields_.sidebar->isOffline) return false;
    // Until the first results arrive there is no summary, and so no word on whether Gmail can be
    // asked.
    if (!open->summary) return false;
    const auto provider = open->summary->provider;
    // A failed request may be repeated; one that is running or already included may not.
    return provider == SearchSummary::Provider::available || provider == SearchSummary::Provider::failed;
}

void InboxSearch::searchProvider() {
    // The query's search is checked before anything changes, because the flag is written into it
    // below; session and query therefore get the flag together or not at all.
    if (!canSearchProvider() || !fields_.query->search) return;
    session.edit([](std::optional<SearchSession>& open) { open->asksProvider = true; });
    // Only the flag changes: the rows and the selection stay while Gmail is asked.
    ThreadQuery asking = fields_.query.get();
    asking.search->asksProvider = true;
    fields_.query.set(std::move(asking));
    // The running list was asked for without the flag, so it is requested again. Before the start,
    // storing the query is enough.
    if (fields_.hasStarted.get()) host_.startListObservation();
    if (fields_.announce) fields_.announce(std::string(SearchWording::providerSearching));
}

std::vector<SearchOffer> InboxSearch::searchOffers() const {
    // Both offers can be present at once, widening first.
    std::vector<SearchOffer> offers;
    if (canWidenSearch()) {
        offers.push_back({SearchOffer::Kind::widen, std::string(SearchWording::widenOffer), SearchKeysHint::allMail()});
    }
    if (canSearchProvider()) {
        offers.push_back(
            {SearchOffer::Kind::provider, std::string(SearchWording::providerOffer), SearchKeysHint::provider()});
    }
    return offers;
}

// Both actions check their own conditions again, so an offer that no longer applies does nothing
// when chosen.
void InboxSearch::performSearchOffer(SearchOffer::Kind kind) {
    switch (kind) {
        case SearchOffer::Kind::widen: widenSearch(); return;
        case SearchOffer::Kind::provider: searchProvider(); return;
    }
}

// No value means that the list ends without a line, as it does before the first summary.
std::optional<SearchFooter> InboxSearch::searchFooter(ThreadSlice::Index threadCount) const {
    const auto& open = session.get();
    if (!open || !open->summary) return std::nullopt;
    const SearchSummary& summary = *open->summary;
    const bool offline = fields_.sidebar->isOffline;
    // A complete list that was not cut ends plainly, and only once it is long enough to need it.
    const auto completeEnd = [&summary, threadCount]() -> std::optional<SearchFooter> {
        // Being cut counts before length: a short list that was truncated still says so, while an
        // uncut one needs at least kEndFooterThreads threads for its end line.
        if (summary.isTruncated) return SearchFooter::truncated;
        if (threadCount >= kEndFooterThreads) return SearchFooter::end;
        return std::nullopt;
    };
    using Provider = SearchSummary::Provider;
    switch (summary.provider) {
        case Provider::searching: return SearchFooter::providerSearching;
        // Skips the length test, so even a single thread gets a line once Gmail's results are
        // included.
        case Provider::included: return summary.isTruncated ? SearchFooter::truncated : SearchFooter::providerIncluded;
        case Provider::failed: return offline ? SearchFooter::offline : SearchFooter::providerFailed;
        case Provider::available:
            // Offline, Gmail cannot be asked, so the line falls back to the local mailbox: offline
            // if it is incomplete, otherwise the plain ending.
            if (!offline) return SearchFooter::providerOffer;
            if (!summary.isMailboxComplete) return SearchFooter::offline;
            return completeEnd();
        case Provider::unavailable:
            // Completeness is tested first, so being offline is mentioned only when mail is still
            // absent from the mailbox.
            if (summary.isMailboxComplete) return completeEnd();
            return offline ? SearchFooter::offline : SearchFooter::stillFetching;
    }
    // Each provider case above returns, so only a value outside the enumeration gets here.
    return std::nullopt;
}

void InboxSearch::performSearchFooter(SearchFooter footer) {
    // The providerOffer line is the only one that acts; the others just inform.
    if (footer == SearchFooter::providerOffer) searchProvider();
}

SearchSummary::Provider InboxSearch::searchProviderState() const {
    const auto& open = session.get();
    // No open search and a search still without results both read as unavailable.
    return open && open->summary ? open->summary->provider : SearchSummary::Provider::unavailable;
}

}  // namespace velmo
