/*
 * Checks the map from its making to its use: when there is none, how pitch and line count follow
 * from the rail's height, how messages spread over shared marks, and how positions and focus find
 * their mark. Expected pitches and heights are whole numbers, so they are compared exactly; the
 * bell's values are compared within a tolerance. The inputs sit on or just beside the limits,
 * where a changed comparison or rounding would show first.
 */
#include "ui/reading/message_map_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmo {
namespace {

TEST(MessageMapLayout, ShowsNoMapForShortThreadsOrRails) {
    EXPECT_FALSE(MessageMapLayout::make(2, 1000));
    EXPECT_FALSE(MessageMapLayout::make(0, 1000));
    EXPECT_FALSE(MessageMapLayout::make(5, 1.9));
    EXPECT_FALSE(MessageMapLayout::make(5, -10));
    EXPECT_FALSE(MessageMapLayout::make(5, std::numeric_limits<double>::quiet_NaN()));
    // The smallest input that gives a map: three messages in two points, all sharing a single
    // mark.
    EXPECT_TRUE(MessageMapLayout::make(3, 2));
}

TEST(MessageMapLayout, NarrowsThePitchBeforeSharingMarks) {
    struct Case {
        int messages;
        double height;
        double pitch;
        std::size_t lines;
        double layoutHeight;
    };
    // The expected height is that of the marks, not of the rail. Four messages in 21.5 points give
    // 19.5 / 3 = 6.5, so pitch 6 and 3 × 6 + 2 = 20.
    for (const auto& c : {
             Case{3, 18, 8, 3, 18},     // room for the preferred pitch exactly
             Case{3, 17, 7, 3, 16},     // one point short: the next whole pitch down
             Case{3, 10, 4, 3, 10},     // the narrowest pitch that still fits every message
             Case{4, 21.5, 6, 4, 20},   // fractional heights round the pitch down
             Case{3, 9.9, 4, 2, 6},     // too short even at pitch 4: marks are shared
             Case{100, 202, 4, 51, 202},
         }) {
        SCOPED_TRACE(std::to_string(c.messages) + " messages in " + std::to_string(c.height));
        const auto layout = MessageMapLayout::make(c.messages, c.height);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->pitch, c.pitch);
        EXPECT_EQ(layout->lines.size(), c.lines);
        EXPECT_EQ(layout->height, c.layoutHeight);
        for (std::size_t i = 0; i < layout->lines.size(); ++i) {
            EXPECT_EQ(layout->lines[i].id, static_cast<int>(i));
            EXPECT_EQ(layout->lines[i].y, static_cast<double>(i) * c.pitch);
        }
    }
}

// 202 points hold 50 pitches of 4 plus one mark, so 51 lines for 100 messages. The first line
// holds one message and the next two, because the bounds are rounded down.
TEST(MessageMapLayout, SharedMarksCoverEveryMessageOnce) {
    const auto layout = MessageMapLayout::make(100, 202);
    ASSERT_TRUE(layout);
    using Messages = MessageMapLayout::Line::Messages;
    EXPECT_EQ(layout->lines.front().messages, (Messages{0, 1}));
    EXPECT_EQ(layout->lines[1].messages, (Messages{1, 3}));
    EXPECT_EQ(layout->lines.back().messages, (Messages{98, 100}));
    EXPECT_EQ(layout->lines.back().y, 200);

    // These rails are all too short for one mark per message. Seven messages in 9 points make two
    // uneven lines, 0 to 3 and 3 to 7; 5000 in 2 points make one.
    for (const auto& [count, height] : {std::pair{100, 202.0}, {1000, 50.0}, {7, 9.0}, {5000, 2.0}}) {
        const auto shared = MessageMapLayout::make(count, height);
        ASSERT_TRUE(shared);
        // Carries the end of the previous range, so a gap or an overlap fails at the line where it
        // occurs.
        int next = 0;
        for (const auto& line : shared->lines) {
            EXPECT_EQ(line.messages.lowerBound, next);
            EXPECT_LT(line.messages.lowerBound, line.messages.upperBound);
            next = line.messages.upperBound;
        }
        EXPECT_EQ(next, count);
        for (int m = 0; m < count; ++m) {
            const auto line = shared->lineContaining(m);
            ASSERT_TRUE(line) << m;
            EXPECT_TRUE(line->messages.contains(m));
        }
        // The count itself is one past the last message, since upper bounds are exclusive.
        EXPECT_FALSE(shared->lineContaining(count));
        EXPECT_FALSE(shared->lineContaining(-1));
    }
}

TEST(MessageMapLayout, HitTestingTakesTheNearestMarkAndClamps) {
    const auto layout = MessageMapLayout::make(5, 100);  // pitch 8, mark centres at 1, 9, 17, 25, 33
    ASSERT_TRUE(layout);
    // Dereferences the result, so it suits just positions that give a line; the cases without one
    // call `lineAt` directly.
    const auto idAt = [&](double y) { return layout->lineAt(y)->id; };
    EXPECT_EQ(idAt(1), 0);
    EXPECT_EQ(idAt(-50), 0);
    EXPECT_EQ(idAt(4.9), 0);
    EXPECT_EQ(idAt(5), 1);  // halfway between two centres: the mark below
    EXPECT_EQ(idAt(13), 2);
    EXPECT_EQ(idAt(33), 4);
    // Far beyond what an integer index could hold, so the clamp has to come before the conversion.
    EXPECT_EQ(idAt(1e300), 4);
    EXPECT_FALSE(layout->lineAt(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(MessageMapLayout{}.lineAt(1));
}

TEST(MessageMapLayout, MagnifiesMarksNearTheFocus) {
    // So much room gives one message per mark, which makes a distance in messages equal to one in
    // marks.
    const auto layout = MessageMapLayout::make(10, 1000);
    ASSERT_TRUE(layout);
    const auto& fourth = layout->lines[3];  // message 3, centre 3.5
    EXPECT_DOUBLE_EQ(layout->weight(fourth, 3.5), 1);
    // One mark away: exp(−1 / 5.12) is about 0.822. Two and three marks away give exp(−4 / 5.12)
    // and exp(−9 / 5.12).
    EXPECT_NEAR(layout->weight(fourth, 4.5), 0.822, 0.001);
    EXPECT_NEAR(layout->weight(fourth, 1.5), 0.458, 0.001);
    EXPECT_NEAR(layout->weight(fourth, 6.5), 0.172, 0.001);
    // The mark comes from another layout; with no lines of its own, the empty one answers 0 before
    // it divides by their number.
    EXPECT_EQ(MessageMapLayout{}.weight(fourth, 3.5), 0);

    // Shared marks count distance in marks, not messages: two messages per mark here.
    const auto shared = MessageMapLayout::make(20, 38);  // 10 lines
    ASSERT_TRUE(shared);
    ASSERT_EQ(shared->lines.size(), 10U);
    // The focus is two messages from the centre, which is one mark here, so the weight equals that
    // of one mark above.
    EXPECT_NEAR(shared->weight(shared->lines[3], 9), 0.822, 0.001);  // centre 7, one mark away

    EXPECT_EQ(MessageMapLayout::length(1), 13);
    // Weights above 1 are capped and negative ones count as 0, so lengths stay between 8 and 13.
    EXPECT_EQ(MessageMapLayout::length(2), 13);
    EXPECT_EQ(MessageMapLayout::length(0), 8);
    EXPECT_EQ(MessageMapLayout::length(-1), 8);
    // Two marks away: 8 + 5 × 0.458 is about 10.3.
    EXPECT_NEAR(MessageMapLayout::length(layout->weight(fourth, 1.5)), 10.3, 0.02);
}

}  // namespace
}  // namespace velmo
