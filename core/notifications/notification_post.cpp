/*
 * Chooses a post's buttons from the kind of target it holds; only a thread target also takes the
 * login secret into account.
 */
#include "core/notifications/notification_post.hpp"

#include <variant>

namespace velmo {

namespace {

// These arrays have static storage duration, so a returned span into them remains valid after the
// post is gone.
constexpr NotificationAction kRetrySendActions[] = {NotificationAction::retrySend};
constexpr NotificationAction kRemindAgainActions[] = {NotificationAction::remindAgain};
constexpr NotificationAction kTodoActions[] = {NotificationAction::markTodoDone};

}  // namespace

std::span<const NotificationAction> NotificationPost::actions() const noexcept {
    using Target = NotificationTarget;
    if (std::holds_alternative<Target::Thread>(target.value)) return NotificationActions::threadActions(loginSecret);
    if (std::holds_alternative<Target::SendFailure>(target.value)) return kRetrySendActions;
    if (std::holds_alternative<Target::FollowUp>(target.value)) return kRemindAgainActions;
    if (std::holds_alternative<Target::Todo>(target.value)) return kTodoActions;
    return {};
}

}  // namespace velmo
