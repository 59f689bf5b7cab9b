/*
 * Gives stacks their headings and hashes thread ids and rows. The row hash covers the same fields
 * as row equality, with dates reduced to tick counts.
 */
#include "ui/mailbox/thread_summary.hpp"

#include "platform/hash/hash_fields.hpp"

namespace velmo {

std::string_view title(StackKind stack) noexcept {
    switch (stack) {
    case StackKind::mustSee:
        return "Must see";
    case StackKind::fyi:
        return "FYI";
    case StackKind::low:
        return "Low priority";
    }
    // Reached only by a value outside the three cases, such as one made by a cast; the heading is
    // then empty.
    return {};
}

}  // namespace velmo

std::size_t std::hash<velmo::ThreadID>::operator()(const velmo::ThreadID& id) const noexcept {
    return velmo::hashFields(id.accountID, id.threadID);
}

std::size_t std::hash<velmo::ThreadSummary>::operator()(const velmo::ThreadSummary& s) const noexcept {
    // Keeps "not snoozed" as an empty optional instead of merging it with tick count 0.
    std::optional<std::int64_t> snoozedUntil;
    if (s.snoozedUntil) snoozedUntil = s.snoozedUntil->time_since_epoch().count();
    return velmo::hashFields(s.id, s.subject, s.snippet, s.participants, s.includesMe, s.isLastFromMe,
                             s.lastDate.time_since_epoch().count(), s.messageCount, s.isUnread,
                             velmo::rawValue(s.stack), s.hasAttachment, s.spaceIDs, snoozedUntil, s.localState,
                             s.canUnsubscribe, s.match, s.loginCode);
}
