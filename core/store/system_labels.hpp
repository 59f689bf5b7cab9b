#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/mail_category.hpp"

namespace velmo {

// The label ids that play fixed roles in a mailbox.
struct SystemLabels {
    std::string inbox;
    std::string unread;
    std::string sent;
    std::string trash;
    std::optional<std::string> important;  // absent when the mailbox has no importance label
    std::map<std::string, MailCategory> categories;
    std::set<std::string> neverStored;  // messages carrying one of these are never kept locally

    // Gmail's ids, one value for every account, made once on first use.
    [[nodiscard]] static const SystemLabels& gmail();

    // True when none of the message's labels is one whose messages are never stored.
    [[nodiscard]] bool storesMessage(const std::vector<std::string>& labelIDs) const noexcept;

    bool operator==(const SystemLabels&) const = default;
};

}  // namespace velmo
