/*
 * Translates a planned post into the fields and buttons the desktop can show, and derives a
 * category name from the post's actions. Both functions only compute from their arguments, and
 * both depend on the order of the actions.
 */
#include "ui/notifications/desktop_notification.hpp"

namespace velmo {

DesktopNotification DesktopNotification::describe(const NotificationPost& post, bool applicationIsActive) {
    DesktopNotification shown{
        .identifier = post.identifier,
        .title = post.title,
        .body = post.subtitle ? *post.subtitle + "\n" + post.body : post.body,
        .lowPriority = applicationIsActive || post.presentation == NotificationPost::Presentation::quiet,
        .playsSound = !applicationIsActive && post.playsSound};
    for (const NotificationAction action : post.actions()) {
        // The qualifier is needed: inside this member function a bare `title` would find the
        // struct's field, not the function giving an action's label.
        shown.buttons.push_back({std::string(velmo::title(action)), std::string(rawValue(action))});
    }
    return shown;
}

std::string_view notificationCategory(std::span<const NotificationAction> actions) noexcept {
    // This test also protects front(), which is undefined on an empty span.
    if (actions.empty()) return "velmo.summary";
    // Only the first action counts: copyCode followed by archive gives "velmo.thread.code".
    switch (actions.front()) {
        case NotificationAction::retrySend: return "velmo.sendFailure";
        case NotificationAction::remindAgain: return "velmo.followUp";
        case NotificationAction::copyCode: return "velmo.thread.code";
        case NotificationAction::openLink: return "velmo.thread.link";
        case NotificationAction::markTodoDone: return "velmo.todo";
        case NotificationAction::archive:
        case NotificationAction::markRead:
        case NotificationAction::reply: return "velmo.thread";
    }
    // Reached only by a value that matches no case. With no default label, compilers can warn when
    // a new action lacks its case.
    return "velmo.thread";
}

}  // namespace velmo
