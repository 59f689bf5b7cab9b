#pragma once
// The notices about outgoing mail (scheduled mail sent, send failed, no reply yet) are posted by
// an OutgoingNotifier over the mail actions, through the system's presenter and the stored
// notification state. This is the notifier as its makers hand it on: made idle, it keeps what it
// was made from.
#include <memory>
#include <utility>

#include "core/content/time_zone.hpp"
#include "core/notifications/notification_presenting.hpp"

namespace velmo {

class MailActions;
class NotificationStorage;

class OutgoingNotifier {
public:
    OutgoingNotifier(std::shared_ptr<MailActions> actions, std::shared_ptr<NotificationPresenting> presenter,
                     std::shared_ptr<NotificationStorage> storage, TimeZone calendar)
        : actions_(std::move(actions)),
          presenter_(std::move(presenter)),
          storage_(std::move(storage)),
          calendar_(calendar) {}

    [[nodiscard]] const std::shared_ptr<MailActions>& actions() const noexcept { return actions_; }
    [[nodiscard]] const std::shared_ptr<NotificationPresenting>& presenter() const noexcept { return presenter_; }
    [[nodiscard]] const std::shared_ptr<NotificationStorage>& storage() const noexcept { return storage_; }
    [[nodiscard]] const TimeZone& calendar() const noexcept { return calendar_; }

private:
    std::shared_ptr<MailActions> actions_;
    std::shared_ptr<NotificationPresenting> presenter_;
    std::shared_ptr<NotificationStorage> storage_;
    TimeZone calendar_;
};

}  // namespace velmo
