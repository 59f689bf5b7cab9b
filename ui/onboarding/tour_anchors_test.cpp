/*
 * Checks the frame registry and the per-view anchor, each test on its own local registry except
 * the one about the shared instance. Views are played by calling an anchor's reactions directly,
 * or by passing raw tokens to setFrame and removeFrame. Stored frames are read through frames()
 * and announcements through a counting observer, so silence can be tested as well as change.
 */
#include "ui/onboarding/tour_anchors.hpp"

#include <array>
#include <optional>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using AnchorTarget = TourTarget;

Rect anchorRect(double x, double y, double width, double height) { return Rect{{x, y}, {width, height}}; }

// Counts the announcements of one registry's frames.
struct FrameAnnouncements {
    // The observer captures this, so the object must stay at one address. The count is declared
    // before the subscription so that it is initialised before the observer exists.
    explicit FrameAnnouncements(TourAnchors& anchors) : subscription(anchors.observeFrames([this] { ++count; })) {}
    int count = 0;
    Subscription subscription;
};

TEST(TourAnchors, TheLaterViewOwnsATargetAndTheEarliersDisappearanceKeepsIt) {
    TourAnchors anchors;
    TourAnchor earlier(AnchorTarget::list, anchors);
    TourAnchor later(AnchorTarget::list, anchors);
    earlier.frameChanged(anchorRect(0, 40, 300, 600));
    later.frameChanged(anchorRect(10, 40, 320, 600));

    // The later view's token holds the target by now, so this removal stops at the owner check.
    earlier.disappeared();
    EXPECT_EQ(anchors.frames(), (TourAnchors::Frames{{AnchorTarget::list, anchorRect(10, 40, 320, 600)}}));

    later.disappeared();
    EXPECT_TRUE(anchors.frames().empty());
}

TEST(TourAnchors, AnUnchangedFrameTellsNobodyAndARemovalAlwaysTells) {
    TourAnchors anchors;
    FrameAnnouncements heard(anchors);
    const TourAnchorOwner owner = TourAnchors::newOwner();
    anchors.setFrame(anchorRect(0, 0, 100, 30), AnchorTarget::archiveButton, owner);
    anchors.setFrame(anchorRect(0, 0, 100, 30), AnchorTarget::archiveButton, owner);
    EXPECT_EQ(heard.count, 1);
    // Moved down by 2 points, which makes it a different frame.
    anchors.setFrame(anchorRect(0, 2, 100, 30), AnchorTarget::archiveButton, owner);
    EXPECT_EQ(heard.count, 2);

    // An unchanged frame still hands the target to its new owner.
    const TourAnchorOwner other = TourAnchors::newOwner();
    anchors.setFrame(anchorRect(0, 2, 100, 30), AnchorTarget::archiveButton, other);
    EXPECT_EQ(heard.count, 2);
    anchors.removeFrame(AnchorTarget::archiveButton, owner);
    EXPECT_EQ(heard.count, 2);
    anchors.removeFrame(AnchorTarget::archiveButton, other);
    EXPECT_EQ(heard.count, 3);
    EXPECT_TRUE(anchors.frames().empty());
    // The holder's entry went with the frame, so a second removal finds no owner and stays silent.
    anchors.removeFrame(AnchorTarget::archiveButton, other);
    EXPECT_EQ(heard.count, 3);
}

TEST(TourAnchors, FirstFramePassesOverTargetsWithoutAnArea) {
    TourAnchors anchors;
    const TourAnchorOwner owner = TourAnchors::newOwner();
    // One frame has a width but no height, the next a height but no width: firstFrame must refuse
    // both.
    anchors.setFrame(anchorRect(0, 500, 400, 0), AnchorTarget::selectionBar, owner);
    anchors.setFrame(anchorRect(200, 40, 0, 20), AnchorTarget::snoozeButton, owner);
    anchors.setFrame(anchorRect(0, 40, 300, 600), AnchorTarget::list, owner);

    // The first target was never reported and the second has height 0, so the third is the answer.
    constexpr std::array archiveTargets{AnchorTarget::archiveButton, AnchorTarget::selectionBar, AnchorTarget::list};
    EXPECT_EQ(anchors.firstFrame(archiveTargets), (TourAnchors::Anchor{AnchorTarget::list, anchorRect(0, 40, 300, 600)}));
    constexpr std::array zeroSized{AnchorTarget::snoozeButton, AnchorTarget::selectionBar};
    EXPECT_EQ(anchors.firstFrame(zeroSized), std::nullopt);
    EXPECT_EQ(anchors.firstFrame({}), std::nullopt);

    // Once it has a height, the bar wins by standing before the list in the span.
    anchors.setFrame(anchorRect(0, 500, 400, 36), AnchorTarget::selectionBar, owner);
    EXPECT_EQ(anchors.firstFrame(archiveTargets)->target, AnchorTarget::selectionBar);
}

TEST(TourAnchor, AChangedTargetGivesUpItsFrameAndReportsTheLastOneAgainAtOnce) {
    TourAnchors anchors;
    TourAnchor button(AnchorTarget::archiveButton, anchors);
    button.frameChanged(anchorRect(600, 8, 80, 28));
    ASSERT_TRUE(anchors.frames().contains(AnchorTarget::archiveButton));

    button.setTarget(std::nullopt);
    EXPECT_TRUE(anchors.frames().empty());
    // No measurement is reported while the view stands for no target.
    button.frameChanged(anchorRect(610, 8, 80, 28));
    EXPECT_TRUE(anchors.frames().empty());

    // The frame at x 610 was measured while there was no target, yet it was kept, so it is
    // reported now instead of the older one at 600.
    button.setTarget(AnchorTarget::archiveButton);
    EXPECT_EQ(anchors.frames(), (TourAnchors::Frames{{AnchorTarget::archiveButton, anchorRect(610, 8, 80, 28)}}));
    button.setTarget(AnchorTarget::snoozeButton);
    EXPECT_EQ(anchors.frames(), (TourAnchors::Frames{{AnchorTarget::snoozeButton, anchorRect(610, 8, 80, 28)}}));
}

TEST(TourAnchor, ReappearingReportsTheLastFrameMeasured) {
    TourAnchors anchors;
    TourAnchor pill(AnchorTarget::undoPill, anchors);
    // Nothing has been measured yet, so there is no frame to report.
    pill.appeared();
    EXPECT_TRUE(anchors.frames().empty());
    pill.frameChanged(anchorRect(100, 700, 200, 32));
    // Leaving clears the registry's entry but not the anchor's own last measurement.
    pill.disappeared();
    EXPECT_TRUE(anchors.frames().empty());
    pill.appeared();
    EXPECT_EQ(anchors.frames().at(AnchorTarget::undoPill), anchorRect(100, 700, 200, 32));
}

TEST(TourAnchors, OneRegistryServesTheProcess) {
    EXPECT_EQ(&TourAnchors::shared(), &TourAnchors::shared());
    EXPECT_NE(TourAnchors::newOwner(), TourAnchors::newOwner());
}

}  // namespace
}  // namespace velmo
