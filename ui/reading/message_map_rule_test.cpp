#include "ui/reading/message_map_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

std::vector<ThreadMessage> mapMessages(int count) {
    std::vector<ThreadMessage> made;
    for (int i = 0; i < count; ++i) {
        ThreadMessage message;
        message.id = "m" + std::to_string(i);
        message.position = i + 1;
        made.push_back(std::move(message));
    }
    return made;
}

TEST(MessageMapRule, ShowsARailOnlyForThreeMessagesAndFiftyPointsOfView) {
    EXPECT_FALSE(MessageMapRule::layout(1, 800));
    EXPECT_FALSE(MessageMapRule::layout(2, 800));
    EXPECT_FALSE(MessageMapRule::layout(3, 49));
    const auto three = MessageMapRule::layout(3, 800);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->lines.size(), 3u);
    EXPECT_EQ(three->lines[1].y - three->lines[0].y, 8);
    // 60 messages in a view of 48 + 150 points: the pitch closes to 4 and runs share lines, each
    // message on exactly one line, the last ending at the last message.
    const auto crowded = MessageMapRule::layout(60, 48 + 150);
    ASSERT_TRUE(crowded);
    EXPECT_EQ(crowded->pitch, 4);
    EXPECT_LT(crowded->lines.size(), 60u);
    int next = 0;
    for (const auto& line : crowded->lines) {
        EXPECT_EQ(line.messages.lowerBound, next);
        next = line.messages.upperBound;
    }
    EXPECT_EQ(next, 60);
}

TEST(MessageMapRule, DrawsSeenLinesLongAndDarkWithoutAFocusAndFollowsTheFocusWithOne) {
    const auto messages = mapMessages(10);
    const auto layout = *MessageMapRule::layout(10, 800);
    const auto plain = MessageMapRule::marks(layout, messages, {"m2", "m3"}, std::nullopt);
    ASSERT_EQ(plain.size(), 10u);
    for (const auto& mark : plain) {
        SCOPED_TRACE(mark.line);
        const bool seen = mark.line == 2 || mark.line == 3;
        EXPECT_EQ(mark.isSeen, seen);
        EXPECT_EQ(mark.length, seen ? 13 : 8);
        // The right end stays 4 points inside the 24-point rail.
        EXPECT_EQ(mark.x + mark.length, 20);
        EXPECT_EQ(mark.y, mark.line * 8);
    }
    // With the reading position on the eighth message, length follows it; colour still tells
    // what is on screen.
    const auto focused = MessageMapRule::marks(layout, messages, {"m2"}, 7.5);
    EXPECT_EQ(focused[7].length, 13);
    EXPECT_FALSE(focused[7].isSeen);
    EXPECT_TRUE(focused[2].isSeen);
    EXPECT_LT(focused[2].length, focused[6].length);
    EXPECT_GT(focused[2].length, 8);
}

TEST(MessageMapRule, ClicksRevealTheFirstMessageOfTheLineUnderThePointer) {
    const auto layout = *MessageMapRule::layout(60, 48 + 150);
    const auto& shared = layout.lines[3];
    ASSERT_GT(shared.messages.upperBound - shared.messages.lowerBound, 1);
    EXPECT_EQ(MessageMapRule::revealTarget(layout, shared.y + 1), shared.messages.lowerBound);
    // Above the first mark and below the last, margins included, the end lines answer.
    EXPECT_EQ(MessageMapRule::revealTarget(layout, -6), 0);
    EXPECT_EQ(MessageMapRule::revealTarget(layout, layout.height + 6), layout.lines.back().messages.lowerBound);
}

TEST(MessageMapRule, TakesThePointerOnlyOnTheTrailingStripWhichWidensWhileHovered) {
    const auto layout = *MessageMapRule::layout(5, 800);
    const struct {
        double x;
        double y;
        bool hovered;
        bool over;
    } cases[] = {
        {10, 0, false, true},  {6, 0, false, false},  {6, 0, true, true},
        {20, -6, false, true}, {20, -7, false, false}, {20, layout.height + 6, false, true},
        {20, layout.height + 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(MessageMapRule::isOverRail(layout, c.x, c.y, c.hovered), c.over);
    }
}

TEST(MessageMapRule, LabelsOnlyALineTheLayoutStillHasAndClipsItsRangeToTheMessages) {
    const auto layout = *MessageMapRule::layout(12, 800);
    EXPECT_FALSE(MessageMapRule::labelledLine(layout, std::nullopt));
    EXPECT_FALSE(MessageMapRule::labelledLine(layout, 12));
    EXPECT_FALSE(MessageMapRule::labelledLine(layout, -1));
    ASSERT_TRUE(MessageMapRule::labelledLine(layout, 11));

    // The layout still counts 12 while the pane holds 10: the last lines are cut to what exists.
    const auto messages = mapMessages(10);
    EXPECT_TRUE(MessageMapRule::messagesOf(layout.lines[11], messages).empty());
    const auto crowded = *MessageMapRule::layout(12, 48 + 10);
    const auto& last = crowded.lines.back();
    const auto run = MessageMapRule::messagesOf(last, messages);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run.back().id, "m9");
}

}  // namespace
}  // namespace velmo
