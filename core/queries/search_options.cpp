/*
 * Combines the six fields that the defaulted equality of SearchOptions compares, so options
 * differing in any can hash apart.
 */
#include "core/queries/search_options.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::SearchOptions>::operator()(const velmo::SearchOptions& options) const noexcept {
    return velmo::hashFields(options.limit, options.accountIDs, options.remote, options.requiredLabelID,
                             options.includesTrash, options.listsNewest);
}
