/*
 * Checks how tray anchors published by sibling views are merged, and how a trigger replaces or
 * joins what its subtree published. Each anchor is a rectangle told apart by its x alone, so an
 * expected x says which publication won. Siblings are folded in with reduce, in tree order.
 */
#include "ui/trays/tray_anchors.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Two trays of the same kind that differ only in the space they carry, and so must be two keys.
const InboxTray kIconOfWork{InboxTray::SpaceIcon{"work"}};
const InboxTray kIconOfHome{InboxTray::SpaceIcon{"home"}};
const InboxTray kSnooze{InboxTray::Snooze{}};

Rect anchorAt(double x) { return {{x, 0}, {10, 10}}; }

TEST(TrayAnchors, TheLaterSiblingWinsPerTrayAndThePayloadIsPartOfTheKey) {
    TrayAnchors value;
    TrayAnchors::reduce(value, TrayAnchors::trigger(kIconOfWork, anchorAt(1)));
    TrayAnchors::reduce(value, TrayAnchors::trigger(kSnooze, anchorAt(2)));
    TrayAnchors::reduce(value, TrayAnchors::trigger(kIconOfHome, anchorAt(3)));
    TrayAnchors::reduce(value, TrayAnchors::trigger(kSnooze, anchorAt(4)));
    // Four triggers went in but the snooze tray came twice, so three keys remain. A wrong count
    // ends the test before the lookups below are dereferenced.
    ASSERT_EQ(value.triggers.size(), 3u);
    EXPECT_EQ(*value.triggerOf(kIconOfWork), anchorAt(1));
    EXPECT_EQ(*value.triggerOf(kIconOfHome), anchorAt(3));
    EXPECT_EQ(*value.triggerOf(kSnooze), anchorAt(4));
    // The same "work" under another kind of tray finds nothing: kind and payload both belong to
    // the key.
    EXPECT_EQ(value.triggerOf(InboxTray{InboxTray::RemoveSpace{"work"}}), nullptr);
}

TEST(TrayAnchors, ACanvasIsKeptUntilALaterSiblingBringsOne) {
    TrayAnchors value;
    TrayAnchors canvas;
    canvas.setCanvas(anchorAt(5));
    TrayAnchors::reduce(value, canvas);
    // This sibling has a trigger but no canvas, and must not clear the one already held.
    TrayAnchors::reduce(value, TrayAnchors::trigger(kSnooze, anchorAt(6)));
    EXPECT_EQ(value.canvas, anchorAt(5));
    canvas.setCanvas(anchorAt(7));
    TrayAnchors::reduce(value, canvas);
    EXPECT_EQ(value.canvas, anchorAt(7));
}

TEST(TrayAnchors, ATriggerReplacesItsSubtreeWhileAnAddedTriggerJoinsIt) {
    TrayAnchors subtree = TrayAnchors::trigger(kSnooze, anchorAt(1));
    subtree.setCanvas(anchorAt(2));

    TrayAnchors added = subtree;
    added.addTrigger(kSnooze, anchorAt(3));
    added.addTrigger(kIconOfWork, anchorAt(3));
    // Without a tray the call changes nothing, so the size below stays at two: the snooze entry
    // moved from 1 to 3, and the work icon.
    added.addTrigger(std::nullopt, anchorAt(4));
    EXPECT_EQ(added.triggers.size(), 2u);
    EXPECT_EQ(*added.triggerOf(kSnooze), anchorAt(3));
    EXPECT_EQ(added.canvas, anchorAt(2));

    // The replacing form drops everything below it, the canvas too; without a tray it publishes nothing.
    const TrayAnchors replaced = TrayAnchors::trigger(kIconOfHome, anchorAt(5));
    EXPECT_EQ(replaced.triggers.size(), 1u);
    EXPECT_EQ(replaced.canvas, std::nullopt);
    EXPECT_EQ(TrayAnchors::trigger(std::nullopt, anchorAt(5)), TrayAnchors{});
}

}  // namespace
}  // namespace velmo
