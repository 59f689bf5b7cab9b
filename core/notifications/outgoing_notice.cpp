/*
 * Derives a notice's identifier from its kind and its action id or thread alone, so reading the
 * same event twice gives the same string.
 */
#include "core/notifications/outgoing_notice.hpp"

#include "core/notifications/notification_identifier.hpp"

namespace velmo {

std::string OutgoingNotice::identifier() const {
    if (const auto* sent = std::get_if<ScheduledSent>(&value)) return NotificationIdentifier::sent(sent->actionID);
    if (const auto* failed = std::get_if<SendFailed>(&value)) return NotificationIdentifier::sendFailed(failed->actionID);
    return NotificationIdentifier::followUp(std::get<NoReply>(value).thread);
}

}  // namespace velmo
