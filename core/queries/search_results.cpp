/*
 * Feeds the fields that the defaulted equality compares into one hash for a hit and for a whole
 * result; a field added to either struct belongs here too.
 */
#include "core/queries/search_results.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::SearchHit>::operator()(const velmo::SearchHit& hit) const noexcept {
    return velmo::hashFields(hit.thread, hit.score, hit.spaceIDs, hit.isLocalMatch);
}

std::size_t std::hash<velmo::SearchResults>::operator()(const velmo::SearchResults& results) const noexcept {
    return velmo::hashFields(results.hits, results.unknownSpaces, results.isBroad, results.isMailboxComplete,
                             results.includesRemote, results.remoteFailed);
}
