#pragma once
// The presenter's own record of what it put on the desktop. The desktop's notification service
// lists nothing back and a button reports only the (id, action) pair it was given, which any
// client of the session bus can also send; so an activation counts only for an id recorded here,
// only with a button that post had, and its target is read from this record, never from the
// activation.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/notifications/notification_post.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/notifications/notification_target.hpp"

namespace velmo {

struct DeliveredNotification {
    std::string identifier;
    std::map<std::string, std::string> userInfo;  // the post's target, NotificationTarget::userInfo
    std::string group;
    std::string category;
    std::vector<std::string> buttons;  // the raw actions of its buttons, in order
    // Where a notification daemon shows it: the daemon ("<bus id> <unique name>", the same pair
    // never names two daemons) and the number it gave. Empty and 0 when GNotification sent it.
    std::string desktop;
    std::uint32_t desktopID = 0;

    bool operator==(const DeliveredNotification&) const = default;
};

class DeliveredNotifications {
public:
    // The newest this many are kept: the desktop forgets older ones long before.
    static constexpr std::size_t kLimit = 500;
    static constexpr std::string_view kDefaultsKey = "notifications.delivered";

    // The post's entry becomes the newest, replacing one of the same id; the oldest beyond the
    // limit go.
    void record(const NotificationPost& post);
    // Whether it was recorded.
    bool remove(std::string_view identifier);
    [[nodiscard]] bool contains(std::string_view identifier) const;
    [[nodiscard]] const DeliveredNotification* find(std::string_view identifier) const;
    // The daemon `desktop` shows the entry as `desktopID`; false when the id is not recorded.
    bool showAs(std::string_view identifier, std::string desktop, std::uint32_t desktopID);
    // The entry that daemon shows as that number.
    [[nodiscard]] const DeliveredNotification* shownAs(std::string_view desktop, std::uint32_t desktopID) const;
    // Drops the entries another daemon than `desktop` (none when empty) showed: they went with it.
    // Whether any went.
    bool forgetOtherDesktops(std::string_view desktop);
    [[nodiscard]] std::set<std::string> identifiers() const;
    // Oldest first.
    [[nodiscard]] const std::vector<DeliveredNotification>& entries() const noexcept { return entries_; }

    // What an activation asks for: a click (no action) opens, a button is that action. None when
    // the id is not recorded, the post had no such button, or its recorded target does not read.
    [[nodiscard]] std::optional<std::pair<NotificationResponse, NotificationTarget>> accept(
        std::string_view identifier, std::optional<std::string_view> action) const;

    // The recorded target of the id.
    [[nodiscard]] std::optional<NotificationTarget> target(std::string_view identifier) const;

    // An array of {"id", "userInfo", "group", "category", "buttons", "desktop"?, "desktopID"?}
    // objects, oldest first; the last two only for what a daemon shows.
    [[nodiscard]] nlohmann::json toJson() const;
    // Reads what toJson wrote; an entry that does not read whole is skipped, anything else than
    // an array reads as empty, and only the newest kLimit are kept.
    [[nodiscard]] static DeliveredNotifications fromJson(const nlohmann::json& json) noexcept;

    // "permission: authorized", "on the desktop: N", then one line per entry, sorted:
    // "  <id>  group <group>  category <category>".
    [[nodiscard]] std::string statusReport() const;

    bool operator==(const DeliveredNotifications&) const = default;

private:
    void trim();

    std::vector<DeliveredNotification> entries_;
};

}  // namespace velmo
