#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/store/thread_ref.hpp"

namespace velmo {

// The identifiers under which notifications are posted and grouped. Their prefixes tell the
// producers apart, and each producer claims its own delivered notifications by prefix alone, so
// they are case-sensitive and never parsed back: what a notification opens travels in its
// target. Parts are joined as they are, without escaping or trimming.
namespace NotificationIdentifier {

// Claimed by the notification engine.
inline constexpr std::string_view threadPrefix = "thread/";
inline constexpr std::string_view summaryPrefix = "summary/";
// Claimed by the outgoing notifier.
inline constexpr std::string_view sentPrefix = "sent/";
inline constexpr std::string_view sendFailedPrefix = "sendfailed/";
inline constexpr std::string_view followUpPrefix = "followup/";
// Claimed by the to-do reminders.
inline constexpr std::string_view todoPrefix = "todo/";

// The group of every notice about outgoing mail.
inline constexpr std::string_view outgoingGroup = "outgoing";

// "thread/" + account id + "/" + thread id.
[[nodiscard]] std::string thread(const ThreadRef& ref);
// "summary/" + a group identifier.
[[nodiscard]] std::string summary(std::string_view group);
// "space/" + space id, or "all" without a space: a post's group and the key of its summary.
[[nodiscard]] std::string group(const std::optional<std::string>& spaceID);
[[nodiscard]] std::string todo(std::string_view todoID);
// Of a scheduled send that went out, by its send action's id.
[[nodiscard]] std::string sent(std::string_view actionID);
[[nodiscard]] std::string sendFailed(std::string_view actionID);
// "followup/" + account id + "/" + thread id.
[[nodiscard]] std::string followUp(const ThreadRef& ref);

}  // namespace NotificationIdentifier

}  // namespace velmo
