/*
 * Checks what the reply bar shows for a given state: prompt or kept draft, chips, key and hint,
 * all computed by ReplyBarLook::make from one input. The cases cover a reply that can start, a
 * draft that takes over the bar, a reply that cannot start yet, and no quick replies. The last
 * test covers the key text, which has its own functions.
 */
#include "ui/reading/reply_bar_look.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

const std::vector<std::string> kPlainReplies{"Yes", "No", "Thanks"};

TEST(ReplyBarLook, OffersThePromptAndChipsWithoutAKeptDraft) {
    const auto look = ReplyBarLook::make(
        {.canReply = true, .replyPrompt = "Reply to Ann", .quickReplies = kPlainReplies, .replyKey = "R"});
    // ASSERT stops the test here when the count is off, so the indexing below stays inside the
    // vector.
    ASSERT_EQ(look.chips.size(), 3u);
    EXPECT_EQ(look.chips[0], (ReplyBarLook::Chip{"Yes", "Reply Yes", true}));
    EXPECT_EQ(look.chips[2].accessibleLabel, "Reply Thanks");
    EXPECT_EQ(look.text, "Reply to Ann");
    EXPECT_EQ(look.color, ColorToken::textTertiary);
    EXPECT_EQ(look.accessibleLabel, "Reply to Ann");
    EXPECT_FALSE(look.continuesDraft);
    EXPECT_EQ(look.key, "R");
    EXPECT_FALSE(look.hintEnabled);
}

TEST(ReplyBarLook, AKeptDraftHidesTheChipsAndIsContinued) {
    const auto look = ReplyBarLook::make({.canReply = true,
                                          .replyPrompt = "Reply to Ann",
                                          .quickReplies = kPlainReplies,
                                          .draftTitle = "Draft: See you at noon"});
    // The quick replies were passed in, so the empty row comes from the draft title alone.
    EXPECT_TRUE(look.chips.empty());
    EXPECT_EQ(look.text, "Draft: See you at noon");
    EXPECT_EQ(look.color, ColorToken::textSecondary);
    EXPECT_EQ(look.accessibleLabel, "Draft: See you at noon. Continue writing");
    EXPECT_TRUE(look.continuesDraft);
}

TEST(ReplyBarLook, ReplyUnavailableKeepsTheChipsInTheUnavailableStyleAndSaysSo) {
    const auto look = ReplyBarLook::make(
        {.canReply = false, .replyPrompt = "Reply to Ann", .quickReplies = {"Yes", "No", "Maybe"}, .replyKey = "R"});
    ASSERT_EQ(look.chips.size(), 3u);
    // Compared with a reply that can start, the visible text stays the same; the accessible label
    // gains a suffix and the last field turns false.
    EXPECT_EQ(look.chips[0], (ReplyBarLook::Chip{"Yes", "Reply Yes, not available yet", false}));
    EXPECT_EQ(look.chips[2].text, "Maybe");
    EXPECT_EQ(look.accessibleLabel, "Reply to Ann, not available yet");
    EXPECT_TRUE(look.hintEnabled);
    EXPECT_EQ(look.hint, (InlineHintLabel{"Reply", std::string("R"), std::string("Not available yet")}));
    // A kept draft is named the same whether or not a new reply could start.
    const auto kept = ReplyBarLook::make({.canReply = false, .replyPrompt = "Reply", .draftTitle = "Draft"});
    EXPECT_EQ(kept.accessibleLabel, "Draft. Continue writing");
}

TEST(ReplyBarLook, NoQuickRepliesGiveNoRow) {
    EXPECT_TRUE(ReplyBarLook::make({.canReply = true, .replyPrompt = "Reply"}).chips.empty());
}

TEST(ReplyBarLook, TheKeyCapIsTheBoundKeyElseR) {
    // With no bound key the label falls back to R; a bound one passes through unchanged, modifiers
    // included.
    EXPECT_EQ(ReplyBarLook::keyLabel(std::nullopt), "R");
    EXPECT_EQ(ReplyBarLook::keyLabel(std::string("Ctrl+Shift+R")), "Ctrl+Shift+R");
    // The shortcut table binds R to reply.
    EXPECT_EQ(ReplyBarLook::replyKey(), "R");
}

}  // namespace
}  // namespace velmo
