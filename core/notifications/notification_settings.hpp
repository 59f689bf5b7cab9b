#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/store/stack.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

// Which stacks notify in one space. An empty set is a real choice: nothing in the space notifies.
struct SpaceNotificationSettings {
    std::set<Stack> stacks{};

    // Must see: what notifies in a space without an entry, and for a thread in no space.
    [[nodiscard]] static const std::set<Stack>& defaultStacks();

    bool operator==(const SpaceNotificationSettings&) const = default;
};

// The user's notification choices. The settings window edits them, the notification storage keeps
// them, and every notification planner reads them.
struct NotificationSettings {
    // What the application icon's badge counts. The raw texts are stored.
    enum class Badge { unreadMustSee, none };

    bool isEnabled = true;      // off: no notification of any kind, and no offer to turn them on
    bool showsContent = true;   // off: only generic texts, never the mail's or to-do's own words
    bool playsSound = false;
    Badge badge = Badge::unreadMustSee;
    std::map<std::string, SpaceNotificationSettings> spaces{};  // by space id
    bool notifiesScheduledSend = false;
    bool notifiesSendFailure = true;
    bool notifiesFollowUp = true;
    bool notifiesTodos = true;

    // The space's entry, else a copy of the default stacks.
    [[nodiscard]] std::set<Stack> stacks(std::string_view forSpace) const;

    bool operator==(const NotificationSettings&) const = default;
};

template <>
struct RawNames<NotificationSettings::Badge> {
    using B = NotificationSettings::Badge;
    static constexpr std::pair<B, std::string_view> table[] = {{B::unreadMustSee, "unreadMustSee"}, {B::none, "none"}};
};

// {"stacks": [raw stack, ...]}; "stacks" is required and must name stacks only (a repeat counts once).
void to_json(nlohmann::json& json, const SpaceNotificationSettings& settings);
void to_json(nlohmann::ordered_json& json, const SpaceNotificationSettings& settings);
void from_json(const nlohmann::json& json, SpaceNotificationSettings& settings);

// Every one of the nine fields under its own name, in declaration order where the JSON keeps an
// order (`nlohmann::ordered_json`), "badge" as its raw text, "spaces" as an object by space id. Reading is strict: a key may be missing or null (its default), but a value of the
// wrong kind, a badge or stack that names no case, or a space entry without "stacks" fails the
// whole value with the JSON library's error. Unknown keys are ignored.
void to_json(nlohmann::json& json, const NotificationSettings& settings);
void to_json(nlohmann::ordered_json& json, const NotificationSettings& settings);
void from_json(const nlohmann::json& json, NotificationSettings& settings);

}  // namespace velmo

template <>
struct std::hash<velmo::NotificationSettings::Badge> : velmo::RawValueHash<velmo::NotificationSettings::Badge> {};
template <>
struct std::hash<velmo::SpaceNotificationSettings> {
    std::size_t operator()(const velmo::SpaceNotificationSettings& settings) const noexcept;
};
template <>
struct std::hash<velmo::NotificationSettings> {
    std::size_t operator()(const velmo::NotificationSettings& settings) const noexcept;
};
