/*
 * Hashes an unfinished action from the same five fields its defaulted equality compares.
 */
#include "core/actions/unfinished_action.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::UnfinishedAction>::operator()(const velmo::UnfinishedAction& a) const noexcept {
    return velmo::hashFields(a.id, a.target, a.action, a.createdAt, a.isRunning);
}
