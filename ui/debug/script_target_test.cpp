/*
 * Checks which arguments give a target point or a drag path, and the exact points of a path. Both
 * parsers drop unusable pieces before they count, so the accepted examples include stray
 * separators and words.
 */
#include "ui/debug/script_target.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ScriptTarget, KeepsTheNumbersAndNeedsExactlyTwo) {
    const struct {
        const char* argument;
        std::optional<Point> expected;
    } cases[] = {
        {"10,20", Point{10, 20}},
        {"10,a,20", Point{10, 20}},
        {",,10,,20,", Point{10, 20}},
        {"-4.5,0.25", Point{-4.5, 0.25}},
        {"10,20,30", std::nullopt},
        {"10", std::nullopt},
        {"a,b", std::nullopt},
        {"inf,2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(scriptTargetPoint(c.argument), c.expected);
    }
}

TEST(ScriptTarget, DragsInTwelveEvenMovesBetweenTwoPoints) {
    const auto path = scriptDragPath("10,10>130,10");
    ASSERT_TRUE(path);
    // The starting point plus twelve moves.
    ASSERT_EQ(path->size(), 13u);
    EXPECT_EQ(path->front(), (Point{10, 10}));
    // 120 points in twelve moves are 10 a move; y stays at 10.
    for (int move = 1; move <= 12; ++move) EXPECT_DOUBLE_EQ((*path)[move].x, 10 + 10.0 * move);
    EXPECT_EQ(path->back(), (Point{130, 10}));

    // After dropping, these leave one point, one, none, three and none.
    for (const char* refused : {"10,10", "10,10>", "a>b", "10,10>20,20>30,30", ">>"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(scriptDragPath(refused));
    }
    // The empty pieces and "x" fall away, and two points remain.
    EXPECT_TRUE(scriptDragPath(">10,10>>x>20,20"));
}

}  // namespace
}  // namespace velmo
