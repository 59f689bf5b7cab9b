/*
 * Gives each notification action its button label and picks the button list for a thread. The
 * lists are constant arrays, so the returned spans stay valid for the whole run, and array order
 * is button order.
 */
#include "core/notifications/notification_action.hpp"

namespace velmo {

namespace {

constexpr NotificationAction kPlainThreadActions[] = {NotificationAction::archive, NotificationAction::markRead,
                                                      NotificationAction::reply};
constexpr NotificationAction kCodeThreadActions[] = {NotificationAction::copyCode, NotificationAction::archive,
                                                     NotificationAction::markRead, NotificationAction::reply};
constexpr NotificationAction kLinkThreadActions[] = {NotificationAction::openLink, NotificationAction::archive,
                                                     NotificationAction::markRead, NotificationAction::reply};

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an action is added.
std::string_view title(NotificationAction action) noexcept {
    switch (action) {
        case NotificationAction::archive: return "Archive";
        case NotificationAction::markRead: return "Mark as read";
        case NotificationAction::reply: return "Reply";
        case NotificationAction::retrySend: return "Retry";
        case NotificationAction::remindAgain: return "Remind again";
        case NotificationAction::copyCode: return "Copy code";
        case NotificationAction::openLink: return "Open link";
        case NotificationAction::markTodoDone: return "Done";
    }
    // Reached only by a value that is no enumerator, which gets an empty label.
    return {};
}

namespace NotificationActions {

std::span<const NotificationAction> threadActions() noexcept { return kPlainThreadActions; }

std::span<const NotificationAction> threadActions(std::optional<LoginSecret::Kind> loginSecret) noexcept {
    // Has to come before the switch, as dereferencing an empty optional is undefined.
    if (!loginSecret) return kPlainThreadActions;
    switch (*loginSecret) {
        case LoginSecret::Kind::code: return kCodeThreadActions;
        case LoginSecret::Kind::link: return kLinkThreadActions;
    }
    // A kind outside the two cases gets the plain list.
    return kPlainThreadActions;
}

}  // namespace NotificationActions

}  // namespace velmo
