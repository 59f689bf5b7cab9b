/*
 * Hashes a failed action over the same five fields its defaulted equality compares.
 */
#include "core/actions/failed_action.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::FailedAction>::operator()(const velmo::FailedAction& a) const noexcept {
    return velmo::hashFields(a.id, a.target, a.action, a.reason, a.attempts);
}
