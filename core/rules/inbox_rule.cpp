/*
 * Applies the rule message by message; the thread form asks the single-message form for each list
 * and stops at the first yes.
 */
#include "core/rules/inbox_rule.hpp"

#include "core/rules/inbox_labels.hpp"

#include <algorithm>

namespace velmo {

bool InboxRule::isInInbox(const std::vector<std::string>& messageLabels, const std::string& inbox,
                          const std::string& trash, const InboxLabels& labels) noexcept {
    const auto carries = [&](const std::string& labelID) {
        return std::find(messageLabels.begin(), messageLabels.end(), labelID) != messageLabels.end();
    };
    // Must come before the trash check: a message with both INBOX and TRASH counts as in the
    // inbox.
    if (carries(inbox)) return true;
    // Without inbox labels nothing further can match, so the search for the trash label is
    // skipped.
    if (labels.isEmpty() || carries(trash)) return false;
    return std::any_of(messageLabels.begin(), messageLabels.end(),
                       [&](const std::string& labelID) { return labels.contains(labelID); });
}

bool InboxRule::isInInbox(const std::vector<std::vector<std::string>>& labelLists, const std::string& inbox,
                          const std::string& trash, const InboxLabels& labels) noexcept {
    // The lists are never merged, so TRASH on one message does not hide another. An empty outer
    // list yields false.
    return std::any_of(labelLists.begin(), labelLists.end(), [&](const std::vector<std::string>& messageLabels) {
        return isInInbox(messageLabels, inbox, trash, labels);
    });
}

}  // namespace velmo
