#pragma once
#include <string>
#include <vector>

namespace velmo {

struct InboxLabels;

namespace InboxRule {

// One message is in the inbox when it carries the inbox label; failing that, when it carries
// one of the account's inbox labels and is not in the trash.
[[nodiscard]] bool isInInbox(const std::vector<std::string>& messageLabels, const std::string& inbox,
                             const std::string& trash, const InboxLabels& labels) noexcept;

// A thread is in the inbox when any of its messages is (one label list per message): a trashed
// message cannot lend its inbox label to the rest of the thread.
[[nodiscard]] bool isInInbox(const std::vector<std::vector<std::string>>& labelLists, const std::string& inbox,
                             const std::string& trash, const InboxLabels& labels) noexcept;

}  // namespace InboxRule
}  // namespace velmo
