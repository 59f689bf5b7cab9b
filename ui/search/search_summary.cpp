/*
 * Condenses a resolved search and the state of its run into the summary shown with the results.
 * The constructor taking a ResolvedSearch works out the highlight words and the resting flag, then
 * delegates to the memberwise one, which only stores.
 */
#include "ui/search/search_summary.hpp"

#include <utility>

#include "ui/search/resolved_search.hpp"
#include "ui/search/search_highlight.hpp"

namespace velmo {
namespace {

// Nothing has been asked yet: the places alone do not make a search, unless the text named one.
bool isRestingSearch(const ResolvedSearch& resolved) {
    // Works on a copy, because the places must be cleared before isEmpty() is asked and the search
    // itself must stay intact. A place in the query with no other criterion is thus resting,
    // unless `namesScope` says it was typed.
    SearchQuery withoutPlaces = resolved.query;
    withoutPlaces.spaces.clear();
    return withoutPlaces.isEmpty() && !resolved.namesScope;
}

}  // namespace

SearchSummary::SearchSummary(SearchScope scope, bool namesScope, std::vector<std::string> terms,
                             std::vector<std::string> unknownPlaces, bool isResting, bool isMailboxComplete,
                             bool isTruncated, Provider provider)
    : scope(std::move(scope)),
      namesScope(namesScope),
      terms(std::move(terms)),
      unknownPlaces(std::move(unknownPlaces)),
      isResting(isResting),
      isMailboxComplete(isMailboxComplete),
      isTruncated(isTruncated),
      provider(provider) {}

SearchSummary::SearchSummary(const ResolvedSearch& resolved, bool isMailboxComplete, bool isTruncated,
                             Provider provider)
    : SearchSummary(resolved.scope, resolved.namesScope,
                    SearchHighlight::terms(resolved.query.terms, resolved.query.from), resolved.unknownPlaces,
                    isRestingSearch(resolved), isMailboxComplete, isTruncated, provider) {}

}  // namespace velmo
