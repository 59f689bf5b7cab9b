/*
 * Holds one shared set of Gmail's label IDs, and hashes label sets over the same four fields that
 * equality compares.
 */
#include "core/actions/action_labels.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

const ActionLabels& ActionLabels::gmail() noexcept {
    static const ActionLabels labels{.inbox = "INBOX", .unread = "UNREAD", .trash = "TRASH", .sent = "SENT"};
    return labels;
}

}  // namespace velmo

std::size_t std::hash<velmo::ActionLabels>::operator()(const velmo::ActionLabels& l) const noexcept {
    return velmo::hashFields(l.inbox, l.unread, l.trash, l.sent);
}
