#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/content/login_secrets.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// A notification's button. The raw value is the action identifier registered with the desktop
// and reported back when the user presses the button, so it is an external text: read it with
// `fromRaw<NotificationAction>` (exact, case-sensitive), list the cases with `allCases`.
enum class NotificationAction { archive, markRead, reply, retrySend, remindAgain, copyCode, openLink, markTodoDone };

template <>
struct RawNames<NotificationAction> {
    static constexpr std::pair<NotificationAction, std::string_view> table[] = {
        {NotificationAction::archive, "velmo.archive"},
        {NotificationAction::markRead, "velmo.markRead"},
        {NotificationAction::reply, "velmo.reply"},
        {NotificationAction::retrySend, "velmo.retrySend"},
        {NotificationAction::remindAgain, "velmo.remindAgain"},
        {NotificationAction::copyCode, "velmo.copyCode"},
        {NotificationAction::openLink, "velmo.openLink"},
        // Not the case name: delivered notifications carry this identifier.
        {NotificationAction::markTodoDone, "velmo.todoDone"},
    };
};

// The button's label.
[[nodiscard]] std::string_view title(NotificationAction action) noexcept;
// Reply is the one action that brings the application to the front.
[[nodiscard]] constexpr bool opensApp(NotificationAction action) noexcept {
    return action == NotificationAction::reply;
}

namespace NotificationActions {

// The buttons of a thread notification: archive, mark as read, reply.
[[nodiscard]] std::span<const NotificationAction> threadActions() noexcept;
// With a sign-in secret its own button comes first: copy code for a code, open link for a link.
// The presenter files a thread post under one category per list, so these are the only three.
[[nodiscard]] std::span<const NotificationAction> threadActions(std::optional<LoginSecret::Kind> loginSecret) noexcept;

}  // namespace NotificationActions

}  // namespace velmo
