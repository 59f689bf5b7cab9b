/*
 * Tests the choice of a stack from label ids, then the inbox rule that builds on the same labels.
 * Both use one set of three inbox labels, one per stack, so each expected result follows from the
 * ids in the case.
 */
#include "core/rules/inbox_labels.hpp"

#include "core/rules/inbox_rule.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

const InboxLabels kLabels{.stacks = {{"L_low", Stack::low}, {"L_fyi", Stack::fyi}, {"L_must", Stack::mustSee}}};

TEST(InboxLabels, HighestPriorityInboxLabelWins) {
    using Ids = std::vector<std::string>;
    const struct {
        const char* name;
        Ids labelIDs;
        std::optional<Stack> expected;
    } cases[] = {
        {"no labels", {}, std::nullopt},
        {"no inbox label", {"INBOX", "L_other"}, std::nullopt},
        {"low then fyi", {"L_low", "L_fyi"}, Stack::fyi},
        {"fyi then low", {"L_fyi", "L_low", "L_low"}, Stack::fyi},
        {"must see among them", {"L_low", "L_must", "L_fyi"}, Stack::mustSee},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kLabels.stack(c.labelIDs), c.expected);
    }
    EXPECT_EQ(kLabels.labelIDs(), (std::set<std::string>{"L_fyi", "L_low", "L_must"}));
    EXPECT_TRUE(kLabels.contains("L_low"));
    // Lookup goes by the exact label id, so something that reads like a label's name does not
    // match.
    EXPECT_FALSE(kLabels.contains("Low"));
    EXPECT_TRUE(InboxLabels::empty().isEmpty());
    // Without inbox labels even an id known to kLabels steers to no stack.
    EXPECT_EQ(InboxLabels::empty().stack(Ids{"L_low"}), std::nullopt);
}

TEST(InboxRule, InboxLabelOrAnInboxLabelOutsideTheTrash) {
    using Ids = std::vector<std::string>;
    const auto inInbox = [](const Ids& labels, const InboxLabels& inboxLabels) {
        return InboxRule::isInInbox(labels, "INBOX", "TRASH", inboxLabels);
    };
    // The inbox label wins over the trash, whereas the next case shows that an account's own inbox
    // label does not.
    EXPECT_TRUE(inInbox({"INBOX", "TRASH"}, kLabels));
    EXPECT_FALSE(inInbox({"TRASH", "L_fyi"}, kLabels));
    EXPECT_TRUE(inInbox({"L_low"}, kLabels));
    EXPECT_FALSE(inInbox({"L_other"}, kLabels));
    EXPECT_TRUE(inInbox({"INBOX"}, InboxLabels::empty()));
    EXPECT_FALSE(inInbox({"L_low"}, InboxLabels::empty()));

    // One message has an inbox label but is trashed, the other is outside the trash but has none;
    // neither qualifies alone, and the two must not be combined.
    const std::vector<Ids> trashedOnly = {{"TRASH", "L_fyi"}, {"UNREAD"}};
    EXPECT_FALSE(InboxRule::isInInbox(trashedOnly, "INBOX", "TRASH", kLabels));
    // Here the second message carries L_fyi without TRASH, which is enough for the whole thread.
    const std::vector<Ids> oneOutsideTheTrash = {{"TRASH", "L_fyi"}, {"L_fyi"}};
    EXPECT_TRUE(InboxRule::isInInbox(oneOutsideTheTrash, "INBOX", "TRASH", kLabels));
    // A thread without messages is not in the inbox.
    EXPECT_FALSE(InboxRule::isInInbox(std::vector<Ids>{}, "INBOX", "TRASH", kLabels));
}

}  // namespace
}  // namespace velmo
