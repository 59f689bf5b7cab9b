/*
 * Lists a receipt's targets and hashes receipts and their entries field by field.
 */
#include "core/actions/action_receipt.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::vector<ThreadRef> ActionReceipt::targets() const {
    std::vector<ThreadRef> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries) result.push_back(entry.target);
    return result;
}

}  // namespace velmo

// Takes the same five fields as the defaulted equality; a field hashed here must also be one that
// equality compares.
std::size_t std::hash<velmo::ActionReceipt::Entry>::operator()(const velmo::ActionReceipt::Entry& e) const noexcept {
    return velmo::hashFields(e.actionID, e.target, e.inverse, e.undo, e.inboxLabelIDs);
}

std::size_t std::hash<velmo::ActionReceipt>::operator()(const velmo::ActionReceipt& r) const noexcept {
    return velmo::hashFields(r.id, r.action, r.entries, r.skipped, r.undoableUntil);
}
