#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/hash/hash_fields.hpp"
#include "ui/search/search_scope.hpp"

namespace velmo {

struct ResolvedSearch;

// What a result list says about its search as a whole.
struct SearchSummary {
    // The state of Gmail's own search for this search.
    enum class Provider { unavailable, available, searching, included, failed };

    SearchScope scope = SearchScope::allMail();  // after an "in:" token was resolved
    bool namesScope = false;                     // the text names a place
    std::vector<std::string> terms{};            // folded words to highlight, in order
    std::vector<std::string> unknownPlaces{};    // "in:" values that named no place, as typed
    bool isResting = false;                      // nothing to search for yet
    bool isMailboxComplete = false;              // the local results are exhaustive
    bool isTruncated = false;                    // the local results were cut at the store's cap
    Provider provider = Provider::unavailable;

    SearchSummary() = default;
    SearchSummary(SearchScope scope, bool namesScope, std::vector<std::string> terms,
                  std::vector<std::string> unknownPlaces, bool isResting, bool isMailboxComplete, bool isTruncated,
                  Provider provider);
    // The summary of a run of the resolved search: its scope and places, the words to highlight
    // (of its terms and senders), and resting when neither a criterion nor a place was typed.
    SearchSummary(const ResolvedSearch& resolved, bool isMailboxComplete, bool isTruncated, Provider provider);

    bool operator==(const SearchSummary&) const = default;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SearchSummary> {
    std::size_t operator()(const velmo::SearchSummary& s) const noexcept {
        return velmo::hashFields(s.scope, s.namesScope, s.terms, s.unknownPlaces, s.isResting, s.isMailboxComplete,
                                 s.isTruncated, s.provider);
    }
};
