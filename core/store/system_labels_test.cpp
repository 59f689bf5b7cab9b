#include "core/store/system_labels.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(SystemLabels, GmailNeverStoresDraftsSpamOrChat) {
    const SystemLabels& gmail = SystemLabels::gmail();
    const struct {
        const char* name;
        std::vector<std::string> labelIDs;
        bool stored;
    } cases[] = {
        {"no labels", {}, true},
        {"inbox and unread", {"INBOX", "UNREAD"}, true},
        {"trash is stored", {"TRASH"}, true},
        {"a draft", {"DRAFT"}, false},
        {"spam among others", {"UNREAD", "SPAM"}, false},
        {"chat", {"CHAT"}, false},
        {"never-stored ids compare exactly", {"draft"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gmail.storesMessage(c.labelIDs), c.stored);
    }
    EXPECT_EQ(gmail.sent, "SENT");
    EXPECT_EQ(gmail.important, "IMPORTANT");
    EXPECT_EQ(gmail.categories.at("CATEGORY_FORUMS"), MailCategory::forums);
    EXPECT_EQ(gmail.categories.size(), 5u);
}

}  // namespace
}  // namespace velmo
