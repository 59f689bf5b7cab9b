/*
 * Hashes a message over the same nine fields that its defaulted equality compares, so equal
 * messages hash alike; a field added there belongs here too.
 */
#include "ui/renderer/sanitized_message.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::SanitizedMessage>::operator()(const velmo::SanitizedMessage& message) const noexcept {
    return velmo::hashFields(message.bodyHTML, message.styleSheet, message.links, message.inlineContentIDs,
                             message.blockedRemoteImageCount, message.removedTrackerCount, message.trackedLinkCount,
                             message.declaresDarkScheme, message.hasCollapsedQuote);
}
