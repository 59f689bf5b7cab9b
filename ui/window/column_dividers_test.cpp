/*
 * Checks the draggable edges between the window's columns: where a drag, a nudge or a double click
 * leaves the stored widths, what gets committed, and when the sidebar's snap is felt.
 * DividerFixture lays a window out at one width from a live WindowState, so edges asked for after
 * a change show that change, and its callback records the commits. Dragging an edge writes the
 * state without committing; a nudge, a reset or the end of a ColumnDividerDrag in progress
 * commits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "ui/session/window_state.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/window/column_dividers.hpp"

namespace velmo {
namespace {

using DividerSidebar = WindowLayout::Sidebar;

// Both parts are compared, so a test also catches a commit that loses the half it was not meant to
// change.
struct Commit {
    std::optional<DividerSidebar> sidebar;
    WindowLayout::ColumnWidths columns;
    bool operator==(const Commit&) const = default;
};

// A window state that records its commits, and the edges drawn for it at one width.
struct DividerFixture {
    // The callback captures this, so a fixture must stay at the address where it was built: a copy
    // or move would still record into the first object.
    explicit DividerFixture(double width) : width(width) {
        state.onCommit = [this](std::optional<DividerSidebar> sidebar, const WindowLayout::ColumnWidths& columns) {
            commits.push_back({sidebar, columns});
        };
    }
    [[nodiscard]] WindowLayout layout() const { return WindowLayout(state.sidebarPreference(), state.columns(), width); }
    [[nodiscard]] std::vector<ColumnEdge> edges() { return ColumnDividers::edges(layout(), width, state); }

    double width;
    WindowState state;
    std::vector<Commit> commits;
};

TEST(ColumnDividers, TheSidebarEdgeStopsAtItsBoundsAndCollapsesBelowTheStop) {
    const struct {
        const char* name;
        double width;
        double x;
        std::optional<DividerSidebar> sidebar;
        std::optional<double> sidebarWidth;
    } cases[] = {
        {"past the widest", 1400, 500, std::nullopt, 360},
        {"short of the narrowest", 1400, 150, std::nullopt, 184},
        {"below the stop in a wide window", 1400, 100, DividerSidebar::compact, std::nullopt},
        {"below the stop under the threshold", 1000, 100, std::nullopt, std::nullopt},
        {"a full width the window keeps only by choice", 1000, 300, DividerSidebar::full, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DividerFixture f(c.width);
        // Below the stop the outcome depends on the window: 100 stores compact at 1400, where the
        // sidebar is otherwise full, but at 1000 it leaves both values empty, as the sidebar is
        // compact there without a choice.
        f.edges()[0].drag(c.x);
        EXPECT_EQ(f.state.sidebarPreference(), c.sidebar);
        EXPECT_EQ(f.state.columns().sidebar, c.sidebarWidth);
        EXPECT_TRUE(f.commits.empty());
    }
}

TEST(ColumnDividers, TheListEdgeKeepsRoomForTheListAndThePane) {
    DividerFixture f(1400);  // sidebar 232, list 584, pane 584
    ASSERT_EQ(f.edges().size(), 2u);
    const ColumnEdge edge = f.edges()[1];
    EXPECT_EQ(edge.label, "List width");
    EXPECT_EQ(edge.value, "584 points");
    EXPECT_EQ(edge.position, 816);

    // One edge serves three drags because x is a position in the window, not a step: the list is x
    // less the 232-point sidebar. So 400 asks for 168 and is held at 420, and 1390 asks for 1158
    // but must leave the pane 380.
    edge.drag(400);
    EXPECT_EQ(f.state.columns().list, 420);
    edge.drag(1390);
    EXPECT_EQ(f.state.columns().list, 584 + 584 - 380);
    edge.drag(900.7);
    EXPECT_DOUBLE_EQ(*f.state.columns().list, 668.7);
    EXPECT_TRUE(f.commits.empty());
    // The stored width keeps its fraction; the label drops it, so 668.7 reads as 668.
    EXPECT_EQ(f.edges()[1].value, "668 points");
}

TEST(ColumnDividers, ADoubleClickForgetsOnlyItsOwnWidthAndCommits) {
    DividerFixture f(1400);
    f.state.setSidebarPreference(DividerSidebar::full);
    f.state.setColumns({300, 500});

    f.edges()[0].reset();
    // The count is one here because setting the preference and the widths directly does not
    // commit.
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_EQ(f.commits.back(), (Commit{DividerSidebar::full, {std::nullopt, 500}}));

    f.edges()[1].reset();
    ASSERT_EQ(f.commits.size(), 2u);
    EXPECT_EQ(f.commits.back(), (Commit{DividerSidebar::full, {}}));
}

TEST(ColumnDividers, EachNudgeMovesSixteenPointsAndCommits) {
    DividerFixture f(1400);
    auto edges = f.edges();
    edges[0].nudge(ColumnDividers::kNudge);
    EXPECT_EQ(f.state.columns().sidebar, 248);
    ASSERT_EQ(f.commits.size(), 1u);

    // The edges are asked for again since the wider sidebar changes the list: (1400 - 248) / 2 is
    // 576, and one step down is 560.
    edges = f.edges();
    edges[1].nudge(-ColumnDividers::kNudge);  // beside the 248-point sidebar the list is 576
    EXPECT_EQ(f.state.columns().list, 560);
    ASSERT_EQ(f.commits.size(), 2u);
    EXPECT_EQ(f.commits.back().columns, (WindowLayout::ColumnWidths{248, 560}));

    // At the limits a step still commits, the limit unchanged.
    f.state.setColumns({360, 420});
    f.edges()[0].nudge(ColumnDividers::kNudge);
    f.edges()[1].nudge(-ColumnDividers::kNudge);
    EXPECT_EQ(f.state.columns(), (WindowLayout::ColumnWidths{360, 420}));
    EXPECT_EQ(f.commits.size(), 4u);
}

TEST(ColumnDividers, TheCompactSidebarEdgeReadsCollapsedAtItsStop) {
    DividerFixture f(700);
    const auto edges = f.edges();
    ASSERT_EQ(edges.size(), 1u);  // one column: no list edge
    EXPECT_EQ(edges[0].label, "Sidebar width");
    EXPECT_EQ(edges[0].value, "Collapsed");
    EXPECT_EQ(edges[0].position, 64);
    EXPECT_TRUE(edges[0].isAtStop);

    DividerFixture wide(1400);
    wide.state.setColumns({232.9, std::nullopt});
    EXPECT_EQ(wide.edges()[0].value, "232 points");
    EXPECT_FALSE(wide.edges()[0].isAtStop);
}

// The snap is felt, not heard: a firm haptic under the pointer.
class SnapHaptics final : public FeedbackHapticPerforming {
public:
    void perform(HapticPattern pattern) override { played.push_back(pattern); }
    std::vector<HapticPattern> played;
};

TEST(ColumnDividerDrag, SnapsOncePerStopFlipDuringADragOnly) {
    auto haptics = std::make_shared<SnapHaptics>();
    // Feedback is shared across the process, so the current one is kept to be put back at the end.
    const auto before = Feedback::shared();
    Feedback::setShared(std::make_shared<Feedback>(
        std::make_shared<SilentSoundPlayer>(), haptics, [] { return FeedbackInput::pointer; }, [] { return true; },
        [] { return true; }));

    DividerFixture f(1400);
    ColumnDividerDrag drag;
    // Renders the edge after each change, as the window does.
    const auto dragTo = [&](double x) {
        drag.change(f.edges()[0], x);
        drag.show(f.edges()[0]);
    };
    drag.show(f.edges()[0]);
    dragTo(300);
    dragTo(100);  // reaches the stop
    dragTo(90);   // stays there
    dragTo(200);  // leaves it
    EXPECT_TRUE(drag.isDragging());
    drag.end(f.edges()[0]);
    EXPECT_FALSE(drag.isDragging());
    const HapticPattern snap = *FeedbackTokens::spec(FeedbackMoment::snap).haptic;
    // One snap for 300 to 100 and one for 90 to 200; the move from 100 to 90 stays at the stop and
    // adds none.
    EXPECT_EQ(haptics->played, (std::vector<HapticPattern>{snap, snap}));
    EXPECT_EQ(f.commits.size(), 1u);

    // A flip without a drag (a nudge, a double click) plays nothing; an end without a drag commits nothing.
    f.edges()[0].nudge(-200);
    drag.show(f.edges()[0]);
    ASSERT_TRUE(f.edges()[0].isAtStop);
    drag.end(f.edges()[0]);
    EXPECT_EQ(haptics->played.size(), 2u);
    EXPECT_EQ(f.commits.size(), 2u);  // the nudge's own

    Feedback::setShared(before);
}

}  // namespace
}  // namespace velmo
