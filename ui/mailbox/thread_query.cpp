/*
 * Supplies the hash functions that go with the defaulted equality of places, destinations, filter
 * sets and whole queries, so these values can key hashed containers. The two variant types hash
 * the index of the active case, followed by its payload if it has one.
 */
#include "ui/mailbox/thread_query.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::Place>::operator()(const velmo::Place& place) const noexcept {
    if (const auto* space = std::get_if<velmo::Place::Space>(&place.value)) {
        return velmo::hashFields(place.value.index(), space->id);
    }
    if (const auto* account = std::get_if<velmo::Place::Account>(&place.value)) {
        return velmo::hashFields(place.value.index(), account->id);
    }
    // Just `All` gets here; it has no payload, so index 0 is the whole input.
    return velmo::hashFields(place.value.index());
}

std::size_t std::hash<velmo::Destination>::operator()(const velmo::Destination& destination) const noexcept {
    if (const auto* one = std::get_if<velmo::Destination::OneStack>(&destination.value)) {
        return velmo::hashFields(destination.value.index(), velmo::rawValue(one->stack));
    }
    // `Inbox` (index 0) and `Later` (index 2) carry no data.
    return velmo::hashFields(destination.value.index());
}

std::size_t std::hash<velmo::ThreadFilters>::operator()(const velmo::ThreadFilters& f) const noexcept {
    return velmo::hashFields(f.unreadOnly, f.hasAttachment, f.from, f.needsReply);
}

std::size_t std::hash<velmo::ThreadQuery>::operator()(const velmo::ThreadQuery& q) const noexcept {
    // These are the same five fields that equality compares; a field left out here would make
    // queries differing only in it collide.
    return velmo::hashFields(q.spaceID, q.destination, q.filters, q.accountID, q.search);
}
