#include "core/store/system_labels.hpp"

#include <algorithm>

namespace velmo {

const SystemLabels& SystemLabels::gmail() {
    static const SystemLabels labels{
        .inbox = "INBOX",
        .unread = "UNREAD",
        .sent = "SENT",
        .trash = "TRASH",
        .important = "IMPORTANT",
        .categories =
            {
                {"CATEGORY_PERSONAL", MailCategory::personal},
                {"CATEGORY_UPDATES", MailCategory::updates},
                {"CATEGORY_FORUMS", MailCategory::forums},
                {"CATEGORY_PROMOTIONS", MailCategory::promotions},
                {"CATEGORY_SOCIAL", MailCategory::social},
            },
        // Drafts are the composer's, spam and chat are not mail the user reads here; trashed
        // mail is stored like any other.
        .neverStored = {"DRAFT", "SPAM", "CHAT"},
    };
    return labels;
}

bool SystemLabels::storesMessage(const std::vector<std::string>& labelIDs) const noexcept {
    return std::none_of(labelIDs.begin(), labelIDs.end(),
                        [&](const std::string& labelID) { return neverStored.contains(labelID); });
}

}  // namespace velmo
