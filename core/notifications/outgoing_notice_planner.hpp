#pragma once
#include <set>
#include <string>
#include <vector>

#include "core/notifications/notification_authorization.hpp"
#include "core/notifications/notification_operation.hpp"
#include "core/notifications/notification_post.hpp"
#include "core/notifications/notification_settings.hpp"
#include "core/notifications/outgoing_notice.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {

// Decides what the notifications about outgoing mail must do after one read of the mail: withdraw
// the delivered failed-send and follow-up notifications whose condition no longer holds, and post
// the new notices whose kind is switched on. Pure: no clock, no storage, no state.
namespace OutgoingNoticePlanner {

struct Input {
    std::vector<OutgoingNotice> notices{};  // not notified yet: sends by creation, then the follow-ups
    std::set<std::string> standing{};       // the failed-send and follow-up identifiers that still hold
    std::set<std::string> delivered{};      // what the desktop shows, of every producer
    NotificationSettings settings{};
    NotificationAuthorization authorization{};
    Calendar calendar;  // tells the time of a late sending
};

// Withdrawals in ascending identifier order, then posts in notice order. Withdrawals are planned
// whatever the settings say; posts only with notifications on and authorized. A post whose
// identifier is delivered replaces that notification.
[[nodiscard]] std::vector<NotificationOperation> plan(const Input& input);

// The notice's post: group "outgoing", an alert, the settings' sound, and the texts of
// NotificationWording.
[[nodiscard]] NotificationPost post(const OutgoingNotice& notice, const NotificationSettings& settings,
                                    const Calendar& calendar);

}  // namespace OutgoingNoticePlanner

}  // namespace velmo
