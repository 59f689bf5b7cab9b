#pragma once
// What a planned notification becomes on this desktop. GNotification carries a title, one body,
// a priority, a default action and buttons that each name an application action with a target;
// it has no subtitle, group, category, sound or user info, so the presenter keeps those itself
// (the sound goes as notification hints where the presenter speaks to the notification service).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/notifications/notification_action.hpp"
#include "core/notifications/notification_post.hpp"

namespace velmo {

struct DesktopNotification {
    // One button: its label and the raw action it reports back.
    struct Button {
        std::string label;
        std::string action;
        bool operator==(const Button&) const = default;
    };

    // The application actions the notification names, without their "app." prefix when they are
    // registered: a click gives the id, a button the (id, raw action) pair.
    static constexpr std::string_view openActionName = "notification-open";
    static constexpr std::string_view buttonActionName = "notification-action";
    static constexpr std::string_view openAction = "app.notification-open";
    static constexpr std::string_view buttonAction = "app.notification-action";

    std::string identifier;
    std::string title;
    // The subtitle and the body as two lines; the body alone without a subtitle.
    std::string body;
    // A quiet post arrives without interrupting: the desktop lists a notification of low urgency
    // without showing its banner.
    bool lowPriority = false;
    // Whether the desktop's message sound goes with it (the settings' Sound switch).
    bool playsSound = false;
    std::vector<Button> buttons;

    // While the application is active (one of its windows has the focus), every post only goes
    // to the desktop's list, without a banner and without a sound, whatever it is about; in the
    // background it shows and sounds as the post asks.
    [[nodiscard]] static DesktopNotification describe(const NotificationPost& post, bool applicationIsActive);

    bool operator==(const DesktopNotification&) const = default;
};

// The category a post is filed under, from its buttons: "velmo.summary" without any, else the
// first button decides ("velmo.thread", "velmo.thread.code", "velmo.thread.link",
// "velmo.sendFailure", "velmo.followUp", "velmo.todo"). Stored with every delivered post and
// shown in the status report.
[[nodiscard]] std::string_view notificationCategory(std::span<const NotificationAction> actions) noexcept;

}  // namespace velmo
