/*
 * Checks tray placement in a 1000 by 800 window, for trays beside a trigger and for the to-do tray
 * centred on its canvas. The expected corners are literal numbers, so a change to a margin or to
 * the order of the clamps shows up here.
 */
#include "ui/trays/tray_placement.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

constexpr Size kWindow{1000, 800};

// One row of the table: the inputs, the expected corner and the expected growth point. The
// description is printed when the row fails.
struct AnchoredCase {
    std::string what;
    Rect trigger;
    Size tray;
    Size host;
    Point origin;
    UnitPoint transitionAnchor;
};

// In the first row x is 1000 - 300 - 8 = 692 and y is 100 + 20 + 8 = 128. The exact middle is 390
// + 10 = 400, which is not past half of 800. The growth point follows the side chosen, even where
// the tray is then pushed: the row near the bottom wants y 328, gets 800 - 600 - 8 = 192, and
// still grows from its top.
TEST(TrayPlacement, AnchoredTraysHugTheirTriggerAndStayInsideTheHost) {
    const AnchoredCase cases[] = {
        {"pushed left to keep 8 clear on the right", {{960, 100}, {20, 20}}, {300, 200}, kWindow, {692, 128}, {0, 0}},
        {"aligned with the trigger's leading edge", {{100, 100}, {80, 20}}, {300, 200}, kWindow, {100, 128}, {0, 0}},
        {"wider than the window less 8: at 0", {{100, 100}, {80, 20}}, {995, 200}, kWindow, {0, 128}, {0, 0}},
        {"a trigger left of 0 keeps its x", {{-30, 100}, {80, 20}}, {995, 200}, kWindow, {-30, 128}, {0, 0}},
        {"lower half: the bottom 8 above the trigger", {{100, 600}, {80, 30}}, {300, 200}, kWindow, {100, 392}, {0, 1}},
        {"the exact middle still opens below", {{100, 390}, {80, 20}}, {300, 100}, kWindow, {100, 418}, {0, 0}},
        // A tall tray opened upwards stays 8 inside the top instead of running off it.
        {"tall above: kept 8 from the top", {{100, 500}, {80, 30}}, {300, 600}, kWindow, {100, 8}, {0, 1}},
        {"below near the bottom: kept 8 from the bottom", {{100, 300}, {80, 20}}, {300, 600}, kWindow, {100, 192}, {0, 0}},
        {"taller than the window: at the top", {{100, 600}, {80, 30}}, {300, 900}, kWindow, {100, 8}, {0, 1}},
    };
    for (const auto& c : cases) {
        const auto placed = TrayPlacement::anchored(c.trigger, c.tray, c.host);
        EXPECT_EQ(placed.origin, c.origin) << c.what;
        EXPECT_EQ(placed.transitionAnchor, c.transitionAnchor) << c.what;
    }
}

TEST(TrayPlacement, RoomBelowIsMeasuredFromTheTriggersBottomEitherWay) {
    EXPECT_EQ(TrayPlacement::roomBelow({{100, 100}, {80, 20}}, 800), 800 - 120 - 24);
    EXPECT_FALSE(TrayPlacement::opensAbove({{100, 100}, {80, 20}}, 800));
    // This trigger opens its tray upwards, yet the room is still what lies under it, 36.
    EXPECT_EQ(TrayPlacement::roomBelow({{100, 700}, {80, 40}}, 800), 800 - 740 - 24);
    EXPECT_TRUE(TrayPlacement::opensAbove({{100, 700}, {80, 40}}, 800));
}

// On the first canvas the middle is 232 + 384 = 616, and half the tray's 352 off that gives 440.
TEST(TrayPlacement, TheTodoTrayCentresOnItsCanvas96BelowItsTopKept8Inside) {
    const Size tray{352, 300};
    // The list and pane area of a window beside a 232-point sidebar.
    EXPECT_EQ(TrayPlacement::todo({{232, 0}, {768, 800}}, tray, kWindow),
              (TrayPlacement::Placed{{440, 96}, {0.5, 0}}));
    // The whole window stands in when nothing published a canvas.
    EXPECT_EQ(TrayPlacement::todo({{0, 0}, kWindow}, tray, kWindow).origin, (Point{324, 96}));
    // A canvas hard against an edge, or a tray that does not fit: 8 inside.
    EXPECT_EQ(TrayPlacement::todo({{900, 0}, {100, 800}}, tray, kWindow).origin, (Point{640, 96}));
    // Centring would give 50 - 176 = -126, so the left margin takes over.
    EXPECT_EQ(TrayPlacement::todo({{0, 0}, {100, 800}}, tray, kWindow).origin, (Point{8, 96}));
    // The wanted top is 600 + 96 = 696, but a 300 tall tray must start by 800 - 300 - 8 = 492.
    EXPECT_EQ(TrayPlacement::todo({{0, 600}, kWindow}, tray, kWindow).origin.y, 492);
    // Too large both ways, so each axis falls back to its leading margin.
    EXPECT_EQ(TrayPlacement::todo({{0, 0}, kWindow}, {1200, 900}, kWindow).origin, (Point{8, 8}));
}

}  // namespace
}  // namespace velmo
