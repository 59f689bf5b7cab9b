/*
 * Builds every identifier by plain concatenation of a prefix and ids, so equal inputs give equal
 * text; threads and follow-ups share the two-part form.
 */
#include "core/notifications/notification_identifier.hpp"

namespace velmo::NotificationIdentifier {

namespace {

// Reserves just the length of the two parts; what ofThread appends afterwards may make the string
// grow again.
std::string joined(std::string_view prefix, std::string_view first) {
    std::string text;
    text.reserve(prefix.size() + first.size());
    text += prefix;
    text += first;
    return text;
}

std::string ofThread(std::string_view prefix, const ThreadRef& ref) {
    std::string text = joined(prefix, ref.accountID);
    text += '/';
    text += ref.threadID;
    return text;
}

}  // namespace

std::string thread(const ThreadRef& ref) { return ofThread(threadPrefix, ref); }

std::string summary(std::string_view group) { return joined(summaryPrefix, group); }

// An empty id still counts as a space: "" gives "space/", and only nullopt gives "all".
std::string group(const std::optional<std::string>& spaceID) {
    return spaceID ? joined("space/", *spaceID) : std::string("all");
}

std::string todo(std::string_view todoID) { return joined(todoPrefix, todoID); }

std::string sent(std::string_view actionID) { return joined(sentPrefix, actionID); }

std::string sendFailed(std::string_view actionID) { return joined(sendFailedPrefix, actionID); }

std::string followUp(const ThreadRef& ref) { return ofThread(followUpPrefix, ref); }

}  // namespace velmo::NotificationIdentifier
