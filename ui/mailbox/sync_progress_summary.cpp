/*
 * Turns an integer back into a sync phase and hashes a summary over the same four fields that
 * equality compares.
 */
#include "ui/mailbox/sync_progress_summary.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::optional<SyncProgressSummary::Phase> SyncProgressSummary::phaseFromRaw(int raw) noexcept {
    // Checked before the cast, which would accept 5 just as readily.
    if (raw < rawValue(Phase::labels) || raw > rawValue(Phase::idle)) return std::nullopt;
    return static_cast<Phase>(raw);
}

}  // namespace velmo

std::size_t std::hash<velmo::SyncProgressSummary>::operator()(const velmo::SyncProgressSummary& s) const noexcept {
    return velmo::hashFields(velmo::SyncProgressSummary::rawValue(s.phase), s.done, s.total, s.isRetrying);
}
