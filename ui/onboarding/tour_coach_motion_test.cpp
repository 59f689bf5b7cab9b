/*
 * Drives TourCoachMotion by hand and checks the frames it gives back. Each coach test builds looks
 * from fixed anchors, passes them to show() and, where time has to pass, calls advanceTo() with
 * made-up seconds before reading frame() and region(). The first advance after a move only starts
 * that move's clock, so the tests advance once to a start time and again to the moment they
 * measure. The first show() lands in place, so a test of a move needs a second one. The last test
 * checks a single TourMotionValue, with linear timing that can be worked out by hand.
 */
#include "ui/onboarding/tour_coach_motion.hpp"

#include <gtest/gtest.h>

#include "ui/design/motion.hpp"

namespace velmo {
namespace {

constexpr Size kMotionWindow{1200, 800};
constexpr Size kMotionCard{340, 200};

// The look the coach works out for a step whose target has `frame`, or none.
TourCoachLook motionLook(std::optional<TourStep> step, std::optional<TourAnchors::Anchor> target, bool shows = true,
                         Size card = kMotionCard) {
    // Expected places come from the same TourCoachLook::of result that is fed to the motion, so a
    // change in the layout rules moves both sides of a comparison together.
    TourCoachInputs inputs;
    inputs.step = step;
    inputs.modelShowsHighlight = shows;
    inputs.target = target;
    inputs.window = kMotionWindow;
    inputs.card = card;
    return TourCoachLook::of(inputs);
}

const TourAnchors::Anchor kList{TourTarget::list, Rect{{232, 52}, {400, 700}}};
const TourAnchors::Anchor kArchive{TourTarget::archiveButton, Rect{{700, 60}, {40, 30}}};
// The field spans y 700 to 744 in a window 800 high, which leaves 56 below it: too little for a
// card of 200, so the card sits above and its y depends on its height.
const TourAnchors::Anchor kReplyField{TourTarget::replyField, Rect{{660, 700}, {500, 44}}};
const TourAnchors::Anchor kSelectionBar{TourTarget::selectionBar, Rect{{640, 700}, {300, 44}}};

// Frame times are sums of seconds: equal to a few units in the last place.
constexpr double kNear = 1e-9;

// Mirrors the formula in TourMotionValue::advanceTo, so a sampled value can be checked against the
// animation's progress at the same elapsed time.
double between(double from, double to, double progress) { return from + (to - from) * progress; }

struct TourCoachMotionTest : ::testing::Test {
    // The motion settings are process-wide: a test that turns reduced motion on would change the
    // tests after it if the defaults were not put back.
    void TearDown() override { Motion::setSettings(MotionSettings{}); }

    TourCoachMotion motion;
};

TEST_F(TourCoachMotionTest, TheFirstLookLandsAtOnce) {
    const TourCoachLook look = motionLook(TourStep::read, kList);
    // No advanceTo() follows, as the frame must be complete straight after show(). Landing assigns
    // the targets themselves, so exact comparison holds.
    motion.show(look, kMotionCard, false);
    EXPECT_FALSE(motion.isMoving());
    const TourCoachFrame frame = motion.frame();
    EXPECT_EQ(frame.veilOpacity, 1);
    EXPECT_EQ(frame.hole, look.hole);
    ASSERT_EQ(frame.highlights.size(), 1u);
    EXPECT_EQ(frame.highlights[0], (TourHighlightFrame{look.hole, 1}));
    EXPECT_EQ(frame.cardOrigin, look.cardOrigin);
    EXPECT_EQ(frame.cardOpacity, 1);
    EXPECT_EQ(motion.region(), look.region(kMotionCard.height));
}

TEST_F(TourCoachMotionTest, ANewStepGlidesTheHoleRingAndCardOnTheTraySpringAndTheRegionGoesWithThem) {
    const TourCoachLook from = motionLook(TourStep::read, kList);
    const TourCoachLook to = motionLook(TourStep::archive, kArchive);
    ASSERT_NE(from.cardOrigin, to.cardOrigin);
    motion.show(from, kMotionCard, false);
    motion.show(to, kMotionCard, false);
    EXPECT_TRUE(motion.isMoving());

    // The clock starts with the first frame after the change, however late it comes.
    motion.advanceTo(100);
    EXPECT_EQ(motion.frame().hole, from.hole);
    EXPECT_EQ(motion.frame().cardOrigin, from.cardOrigin);

    const Animation spring = Motion::tray.animation(false);
    const double p = spring.progress(0.1);
    // Keeps the sample in the middle of the glide; close to 0 or 1 the checks below could hardly
    // tell a glide from a hole that stayed or jumped.
    ASSERT_GT(p, 0.1);
    ASSERT_LT(p, 0.95);
    motion.advanceTo(100.1);
    const TourCoachFrame mid = motion.frame();
    EXPECT_NEAR(mid.hole.origin.x, between(from.hole.origin.x, to.hole.origin.x, p), kNear);
    EXPECT_NEAR(mid.hole.size.height, between(from.hole.size.height, to.hole.size.height, p), kNear);
    EXPECT_NEAR(mid.cardOrigin.y, between(from.cardOrigin.y, to.cardOrigin.y, p), kNear);
    EXPECT_EQ(mid.veilOpacity, 1) << "the veil stays while its hole moves";
    ASSERT_EQ(mid.highlights.size(), 1u);
    EXPECT_EQ(mid.highlights[0].frame, mid.hole) << "one ring, moving with the hole";
    ASSERT_TRUE(motion.region());
    EXPECT_EQ(motion.region()->hole, mid.hole);
    EXPECT_EQ(motion.region()->card.origin, mid.cardOrigin);

    // Two seconds after its start the spring is complete, and a completed value is set to its
    // target rather than computed, so the ends match exactly.
    motion.advanceTo(102);
    EXPECT_FALSE(motion.isMoving());
    EXPECT_EQ(motion.frame().hole, to.hole);
    EXPECT_EQ(motion.frame().cardOrigin, to.cardOrigin);
    EXPECT_EQ(motion.region(), to.region(kMotionCard.height));
}

TEST_F(TourCoachMotionTest, AGlideHeadsForAPlaceLaidOutMidWayAndALookAtRestJumps) {
    motion.show(motionLook(TourStep::read, kList), kMotionCard, false);
    motion.show(motionLook(TourStep::reply, kReplyField), kMotionCard, false);
    motion.advanceTo(0);
    motion.advanceTo(0.05);
    const Point shown = motion.frame().cardOrigin;

    // The card is measured taller in the new step, which sits it higher above the reply field:
    // the glide goes on toward there from where it is.
    const TourCoachLook measured = motionLook(TourStep::reply, kReplyField, true, Size{340, 260});
    // The step is the same, so show() takes the follow() path. The card's y has a new target and
    // starts a fresh move from the value shown; its x target is unchanged, so follow() returns
    // early and x keeps the clock begun at 0.
    motion.show(measured, Size{340, 260}, false);
    EXPECT_TRUE(motion.isMoving());
    // This is the first frame of the new y move, so its elapsed time is 0, while x is 0.06 s into
    // its glide.
    motion.advanceTo(0.06);
    EXPECT_EQ(motion.frame().cardOrigin.y, shown.y) << "the new height's move sets off from the card's place";
    EXPECT_NE(motion.frame().cardOrigin.x, shown.x) << "the sideways glide goes on";
    motion.advanceTo(2);
    EXPECT_EQ(motion.frame().cardOrigin, measured.cardOrigin);

    // At rest, a target that moves in the window takes the hole with it at once.
    const TourAnchors::Anchor moved{TourTarget::replyField, Rect{{600, 680}, {500, 44}}};
    const TourCoachLook after = motionLook(TourStep::reply, moved, true, Size{340, 260});
    // With no animation running, follow() lands each part on its new target.
    motion.show(after, Size{340, 260}, false);
    EXPECT_FALSE(motion.isMoving());
    EXPECT_EQ(motion.frame().hole, after.hole);
    EXPECT_EQ(motion.frame().cardOrigin, after.cardOrigin);
}

TEST_F(TourCoachMotionTest, TheVeilFadesByAShortEaseOutAndItsRegionGoesAtOnce) {
    const TourCoachLook shown = motionLook(TourStep::read, kList);
    motion.show(shown, kMotionCard, false);
    // A tray covers the window: the veil and ring fade, the card stays.
    motion.show(motionLook(TourStep::read, kList, false), kMotionCard, false);
    EXPECT_FALSE(motion.region()) << "the click rule no longer sees a veil that is going";
    motion.advanceTo(0);
    // Half of the 0.15 s fade has passed, so the curve is read at 0.5. The ring is drawn at the
    // veil's opacity times its own, which is still 1, so both share one expected number.
    motion.advanceTo(0.075);
    const double fading = 1 - Animation::kEaseOutCurve.value(0.5);
    EXPECT_NEAR(motion.frame().veilOpacity, fading, kNear);
    EXPECT_EQ(motion.frame().hole, shown.hole) << "a fading veil keeps its hole";
    ASSERT_EQ(motion.frame().highlights.size(), 1u);
    EXPECT_NEAR(motion.frame().highlights[0].opacity, fading, kNear);
    EXPECT_EQ(motion.frame().cardOpacity, 1);
    // The fade has to finish before the next look: the hole jumps only when the veil's value and
    // target are both 0. A veil still partly visible would glide from the old target.
    motion.advanceTo(0.15);
    EXPECT_EQ(motion.frame().veilOpacity, 0);
    EXPECT_TRUE(motion.frame().highlights.empty());
    EXPECT_FALSE(motion.isMoving());

    // The next step's veil opens over its own target, not from the old one.
    const TourCoachLook next = motionLook(TourStep::archive, kArchive);
    motion.show(next, kMotionCard, false);
    EXPECT_EQ(motion.frame().hole, next.hole);
    EXPECT_EQ(motion.region()->hole, next.hole);
    // Going back to 0 is fine because the new moves have not had their first frame. Then 0.03 of
    // 0.15 s puts the curve at 0.2.
    motion.advanceTo(0);
    motion.advanceTo(0.03);
    EXPECT_NEAR(motion.frame().veilOpacity, Animation::kEaseOutCurve.value(0.2), kNear);
}

TEST_F(TourCoachMotionTest, ReducedTheHoleJumpsAndTheRingAndCardCrossFade) {
    const TourCoachLook from = motionLook(TourStep::read, kList);
    const TourCoachLook to = motionLook(TourStep::archive, kArchive);
    motion.show(from, kMotionCard, true);
    // Step and target both change, which is what the ring's cross-fade needs. The new hole and
    // card are in place before any frame; only the opacities wait for the clock.
    motion.show(to, kMotionCard, true);
    EXPECT_EQ(motion.leavingCardGeneration(), 1u);
    EXPECT_EQ(motion.frame().hole, to.hole) << "the hole jumps";
    EXPECT_EQ(motion.region()->hole, to.hole);
    EXPECT_EQ(motion.region()->card.origin, to.cardOrigin);

    motion.advanceTo(0);
    // Halfway through, the old ring and card have gone from 1 toward 0 by as much as the new ones
    // have risen from 0, so each pair adds up to 1.
    motion.advanceTo(0.075);
    const double in = Animation::kEaseOutCurve.value(0.5);
    const TourCoachFrame frame = motion.frame();
    ASSERT_EQ(frame.highlights.size(), 2u);
    EXPECT_EQ(frame.highlights[0].frame, from.hole);
    EXPECT_NEAR(frame.highlights[0].opacity, 1 - in, kNear);
    EXPECT_EQ(frame.highlights[1].frame, to.hole);
    EXPECT_NEAR(frame.highlights[1].opacity, in, kNear);
    EXPECT_EQ(frame.cardOrigin, to.cardOrigin) << "the new card does not travel";
    EXPECT_NEAR(frame.cardOpacity, in, kNear);
    ASSERT_TRUE(frame.leavingCard);
    EXPECT_EQ(frame.leavingCard->step, TourStep::read);
    EXPECT_EQ(frame.leavingCard->frame, (Rect{from.cardOrigin, kMotionCard}));
    EXPECT_NEAR(frame.leavingCard->opacity, 1 - in, kNear);

    // Once their opacities stop, advanceTo() drops the leaving ring and card. isMoving() counts
    // their mere presence, so it turns false only then.
    motion.advanceTo(0.15);
    EXPECT_FALSE(motion.isMoving());
    EXPECT_FALSE(motion.frame().leavingCard);
    ASSERT_EQ(motion.frame().highlights.size(), 1u);
    EXPECT_EQ(motion.frame().highlights[0], (TourHighlightFrame{to.hole, 1}));

    // The same target in the next step keeps its ring; the veil hides and shows at once.
    motion.show(motionLook(TourStep::undo, kArchive), kMotionCard, true);
    EXPECT_EQ(motion.frame().highlights.size(), 1u);
    motion.show(motionLook(TourStep::undo, kArchive, false), kMotionCard, true);
    EXPECT_EQ(motion.frame().veilOpacity, 0);
    EXPECT_TRUE(motion.frame().highlights.empty());
}

TEST_F(TourCoachMotionTest, TheProcessWideSwitchReducesTheStepMoveToTheShortEaseOut) {
    // show() is still told that motion is not reduced, so it takes the gliding branches. Only the
    // animation the tray hands back is shorter: the hole and card travel for 0.15 s and nothing
    // cross-fades.
    Motion::setSettings({.reducesMotion = true});
    const TourCoachLook to = motionLook(TourStep::archive, kArchive);
    motion.show(motionLook(TourStep::read, kList), kMotionCard, false);
    motion.show(to, kMotionCard, false);
    motion.advanceTo(0);
    motion.advanceTo(0.15);
    EXPECT_FALSE(motion.isMoving()) << "0.15 s, not the spring's settling time";
    EXPECT_EQ(motion.frame().cardOrigin, to.cardOrigin);
}

TEST_F(TourCoachMotionTest, AWindowChangeOfTargetWithoutANewStepSwapsTheRingAtOnceWhenReduced) {
    motion.show(motionLook(TourStep::archive, kArchive), kMotionCard, true);
    // The toolbar's button goes; the selection bar is the step's next target.
    const TourCoachLook bar = motionLook(TourStep::archive, kSelectionBar);
    // Without a step change neither ring nor card starts a cross-fade: the hole jumps, the ring
    // lands at full opacity and the card, being at rest, lands too. The generation therefore stays
    // at 0.
    motion.show(bar, kMotionCard, true);
    EXPECT_FALSE(motion.isMoving());
    ASSERT_EQ(motion.frame().highlights.size(), 1u);
    EXPECT_EQ(motion.frame().highlights[0], (TourHighlightFrame{bar.hole, 1}));
    EXPECT_EQ(motion.leavingCardGeneration(), 0u);
}

TEST_F(TourCoachMotionTest, ACardWithoutAStepFadesOutWhereItWas) {
    const TourCoachLook shown = motionLook(TourStep::palette, std::nullopt);
    motion.show(shown, kMotionCard, false);
    EXPECT_FALSE(motion.region());
    // Losing the step animates the card's opacity alone; its x and y are left untouched, whatever
    // origin the new look carries.
    motion.show(motionLook(std::nullopt, std::nullopt), kMotionCard, false);
    motion.advanceTo(0);
    motion.advanceTo(0.1);
    const double left = motion.frame().cardOpacity;
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 1);
    EXPECT_EQ(motion.frame().cardOrigin, shown.cardOrigin);
    motion.advanceTo(3);
    EXPECT_EQ(motion.frame().cardOpacity, 0);
}

TEST(TourMotionValue, FollowingKeepsARunningMoveAndLandsAtRest) {
    TourMotionValue value(0);
    value.follow(5);
    EXPECT_EQ(value.value(), 5);
    EXPECT_FALSE(value.isMoving());

    // Starts from the 5 it landed on, so half of the linear second gives 5 + 5 * 0.5 = 7.5.
    value.moveTo(10, Animation::linear(1));
    value.advanceTo(0);
    value.advanceTo(0.5);
    EXPECT_NEAR(value.value(), 7.5, kNear);
    // The move restarts from 7.5 with the same one-second animation, and its clock starts at the
    // next advance, 0.5. At 1 it is halfway, 7.5 + 12.5 * 0.5 = 13.75, and at 1.5 it is done.
    value.follow(20);
    value.advanceTo(0.5);
    EXPECT_NEAR(value.value(), 7.5, kNear) << "from the value shown";
    value.advanceTo(1);
    EXPECT_NEAR(value.value(), 13.75, kNear);
    value.advanceTo(1.5);
    EXPECT_EQ(value.value(), 20);
    EXPECT_FALSE(value.isMoving());
}

}  // namespace
}  // namespace velmo
