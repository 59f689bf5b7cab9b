/*
 * Checks row breaking, block size and placement against children whose answers are fixed by
 * arithmetic and counted. FlowChildren supplies the Measure that FlowGeometry calls, and its
 * counters show afterwards how often each child was asked. Most cases set a width just large or
 * small enough to force one particular break.
 */
#include "ui/trays/flow_geometry.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velmo {
namespace {

// Children of fixed ideal sizes; one asked with a narrower width takes it and grows a line taller,
// as wrapped text would. Counts every question per child.
struct FlowChildren {
    std::vector<Size> ideal;
    // Sized from ideal, so ideal has to stay declared before it: members are initialised in
    // declaration order.
    std::vector<int> asked = std::vector<int>(ideal.size(), 0);

    FlowGeometry::Measure measure() {
        // The callback holds a pointer to this object, so the object must outlive it and stay
        // where it is.
        return [this](std::size_t index, std::optional<double> width) {
            ++asked[index];
            const Size size = ideal[index];
            // Only a width below the ideal changes the answer: a 140 by 20 child asked at 100
            // becomes 100 by 40.
            if (!width || *width >= size.width) return size;
            return Size{*width, size.height * 2};
        };
    }
};

TEST(FlowGeometry, SizesTheWrappedBlock) {
    const FlowGeometry flow{10, 4};
    const double open = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<Size> children;
        std::optional<double> proposed;
        Size expected;
    } cases[] = {
        {"no children, open width", {}, std::nullopt, {0, 0}},
        {"no children, no width", {}, 0.0, {0, 0}},
        {"no children, some width", {}, 300.0, {0, 0}},
        {"open width: one line of all", {{40, 20}, {30, 24}, {50, 10}}, std::nullopt, {40 + 30 + 50 + 2 * 10, 24}},
        {"infinite width: one line of all", {{40, 20}, {30, 24}}, open, {80, 24}},
        {"wider than the widest line: the line's width", {{40, 20}, {30, 24}}, 500.0, {80, 24}},
        {"two lines", {{40, 20}, {30, 24}, {50, 10}}, 90.0, {80, 24 + 4 + 10}},
        {"a child too wide is cut to the proposal", {{140, 20}}, 100.0, {100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New children for each case, so no counter carries over.
        FlowChildren children{c.children};
        EXPECT_EQ(flow.sizeThatFits(c.children.size(), c.proposed, children.measure()), c.expected);
    }
}

TEST(FlowGeometry, KeepsAChildThatExactlyFillsTheLineAndWrapsOnePointMore) {
    const FlowGeometry flow{8, 6};
    const auto rowsFor = [&](double width) {
        // 40 + 8 + 52 is exactly 100, the first width tried below.
        FlowChildren children{{{40, 20}, {52, 20}}};
        std::vector<std::vector<std::size_t>> rows;
        for (const auto& row : flow.lines(2, width, children.measure()).rows) rows.push_back(row.indices);
        return rows;
    };
    EXPECT_EQ(rowsFor(100), (std::vector<std::vector<std::size_t>>{{0, 1}}));
    EXPECT_EQ(rowsFor(99), (std::vector<std::vector<std::size_t>>{{0}, {1}}));
}

TEST(FlowGeometry, GivesAChildWiderThanTheLineALineOfItsOwn) {
    const FlowGeometry flow{10, 4};
    FlowChildren children{{{30, 20}, {150, 20}, {30, 20}}};
    // The middle child comes back 100 wide, so neither neighbour fits beside it: 30 + 10 + 100 and
    // 100 + 10 + 30 are both 140.
    const auto lines = flow.lines(3, 100, children.measure());
    ASSERT_EQ(lines.rows.size(), 3u);
    EXPECT_EQ(lines.rows[1], (FlowGeometry::Row{{1}, 100, 40}));
    // Measured again with the line's width, and only that one.
    EXPECT_EQ(children.asked, (std::vector<int>{1, 2, 1}));

    // Alone on a first line it stays there, proposed no more than the bounds' width.
    FlowChildren alone{{{150, 20}}};
    const auto placed = flow.place(1, Rect{{5, 7}, {100, 40}}, alone.measure());
    EXPECT_EQ(placed, (std::vector<FlowGeometry::Placement>{{{5, 7}, {100, 40}}}));
}

TEST(FlowGeometry, PlacesLinesFromTheLeadingEdgeCentredOnTheirMiddle) {
    const FlowGeometry flow{10, 4};
    FlowChildren children{{{40, 20}, {30, 30}, {50, 10}}};
    // Within 90, the first two children take 40 + 10 + 30 = 80; the third would bring the row to
    // 140 and wraps.
    const auto placed = flow.place(3, Rect{{2, 3}, {90, 100}}, children.measure());
    const std::vector<FlowGeometry::Placement> expected = {
        {{2, 3 + 5}, {40, 20}},  // 5 below the top of a 30-high line
        {{2 + 40 + 10, 3}, {30, 30}},
        {{2, 3 + 30 + 4}, {50, 10}},
    };
    EXPECT_EQ(placed, expected);
}

TEST(FlowGeometry, MeasuresEachChildOncePerPassAndTwiceOnlyWhenWiderThanTheLine) {
    const FlowGeometry flow{8, 6};
    std::vector<Size> ideal;
    // Children 0, 50, 100 and so on are 400 wide, ten in all, and exceed the line of 300.
    for (int i = 0; i < 500; ++i) ideal.push_back({i % 50 == 0 ? 400.0 : 60.0, 24});
    FlowChildren children{ideal};
    // The same Lines feeds sizeOf and place below, so the counts checked afterwards also show that
    // neither measures again.
    const auto lines = flow.lines(ideal.size(), 300, children.measure());
    (void)flow.place(lines, Rect{{0, 0}, {300, flow.sizeOf(lines, 300).height}});
    for (std::size_t i = 0; i < ideal.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children.asked[i], ideal[i].width > 300 ? 2 : 1);
    }
}

}  // namespace
}  // namespace velmo
