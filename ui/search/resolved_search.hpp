#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/queries/search_query.hpp"
#include "ui/search/search_input.hpp"
#include "ui/search/search_scope.hpp"

namespace velmo {

// What a search run needs of a typed search: the core query, the scope and the spaces it covers.
// "in:" places in the text override the scope chosen outside it; an exact space name wins over
// a prefix, and a place that names nothing, or more than one thing, is reported, not guessed.
struct ResolvedSearch {
    SearchQuery query{};  // its `spaces` hold the names of the resolved spaces
    SearchScope scope = SearchScope::allMail();
    std::vector<std::string> spaceIDs{};  // distinct, in the order resolved
    bool namesScope = false;  // the text named a place
    std::vector<std::string> unknownPlaces{};  // as parsed, in text order

    ResolvedSearch() = default;
    // `spaces` in sidebar order, ids unique. A scope of a space not in the list (deleted since)
    // searches all mail.
    ResolvedSearch(std::string_view text, const SearchScope& scope, const std::vector<SearchSpace>& spaces);

    bool operator==(const ResolvedSearch&) const = default;
};

}  // namespace velmo
