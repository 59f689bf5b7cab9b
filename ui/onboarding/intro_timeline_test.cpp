/*
 * Samples the intro's timeline at chosen times and checks the frames it returns, for the full film
 * and the reduced one. Each test builds its own timeline through one helper, on the same stage
 * size, so no state passes between tests. Edges are checked by asking for the frame at a time and
 * at the nearest double below it, which tells a jump from a gradual change. What a spring moves is
 * compared with a tolerance, since it only comes close to its resting place.
 */
#include "ui/onboarding/intro_timeline.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The envelope's arrival height is derived from this stage: 560 / 2 + 252 = 532 points below its
// resting place.
constexpr Size kFilmStage{640, 560};

IntroTimeline filmTimeline(IntroTimeline::Variant variant = IntroTimeline::Variant::full) {
    return IntroTimeline{.variant = variant, .stage = kFilmStage};
}

// Gives the largest double below `time`, so no representable moment lies between the two frames
// compared. The target -1.0 only sets the direction; it has to stay below each time passed in.
double justBefore(double time) { return std::nextafter(time, -1.0); }

TEST(IntroTimeline, ConstantsOfBothVariants) {
    const IntroTimeline full = filmTimeline();
    EXPECT_DOUBLE_EQ(full.impact(), 1.0820248793735456);
    EXPECT_DOUBLE_EQ(full.handOver(), 10.8);
    EXPECT_DOUBLE_EQ(full.duration(), 12.0);
    // Copied into vectors so that a mismatch prints every element. The comparison is exact, so
    // times computed by another formula may fail on the last bit.
    EXPECT_EQ(std::vector<double>(full.letterTimes().begin(), full.letterTimes().end()),
              (std::vector<double>{2.725, 2.775, 2.825, 2.875, 2.925}));
    EXPECT_EQ(std::vector<double>(full.keyTimes().begin(), full.keyTimes().end()),
              (std::vector<double>{5.5, 5.8, 6.1, 7.7, 9.45, 10.25}));

    const IntroTimeline reduced = filmTimeline(IntroTimeline::Variant::reduced);
    EXPECT_DOUBLE_EQ(reduced.impact(), 0.4);
    EXPECT_DOUBLE_EQ(reduced.handOver(), 3.45);
    EXPECT_DOUBLE_EQ(reduced.duration(), 3.85);
    EXPECT_TRUE(reduced.letterTimes().empty());
    EXPECT_TRUE(reduced.keyTimes().empty());
}

TEST(IntroTimeline, ClampsTheTimeAndFinishesAtTheEnd) {
    for (const auto variant : {IntroTimeline::Variant::full, IntroTimeline::Variant::reduced}) {
        const IntroTimeline timeline = filmTimeline(variant);
        // The duration names the variant in a failure message: 12 for the full film, 3.85 for the
        // reduced one.
        SCOPED_TRACE(timeline.duration());
        const IntroFrame start = timeline.frame(0);
        EXPECT_EQ(timeline.frame(-1), start);
        // NaN compares false with every bound, so an ordinary range check can let it through.
        // Equality with the start frame also shows that no NaN reached the compared fields, since
        // NaN never equals itself.
        EXPECT_EQ(timeline.frame(NAN), start);
        EXPECT_FALSE(start.isFinished);
        EXPECT_EQ(start.veil, 0);
        EXPECT_EQ(start.envelope.opacity, 0);
        EXPECT_EQ(start.stamp.opacity, 0);
        EXPECT_TRUE(start.miniatures.empty());

        // The film finishes exactly at its duration: one double earlier it still runs, and 30
        // seconds later the frame is the same as at the end.
        EXPECT_FALSE(timeline.frame(justBefore(timeline.duration())).isFinished);
        const IntroFrame end = timeline.frame(timeline.duration());
        EXPECT_TRUE(end.isFinished);
        EXPECT_EQ(timeline.frame(timeline.duration() + 30), end);
        EXPECT_NEAR(end.card.opacity, 1, 1e-9);
        EXPECT_NEAR(end.card.scale, 1, 1e-9);
        EXPECT_NEAR(end.brighten, 1, 1e-9);
    }
}

TEST(IntroTimeline, TheEnvelopeAppearsBigAndLowAtHalfASecond) {
    const IntroTimeline timeline = filmTimeline();
    // The arrival is a jump, not a fade: one double before 0.5 the envelope is hidden and the
    // light is 0, and at 0.5 both are at full strength.
    const IntroFrame before = timeline.frame(justBefore(0.5));
    EXPECT_EQ(before.envelope, IntroPlacement::hidden());
    EXPECT_EQ(before.exposure, 0);
    EXPECT_EQ(before.glow, 0);

    const IntroFrame arrival = timeline.frame(0.5);
    EXPECT_EQ(arrival.envelope.scale, 3);
    EXPECT_EQ(arrival.envelope.y, kFilmStage.height / 2 + 252);
    EXPECT_EQ(arrival.envelope.opacity, 1);
    EXPECT_EQ(arrival.exposure, 1);
    EXPECT_EQ(arrival.glow, 1);

    // At the impact the spring has brought it home.
    const IntroFrame landed = timeline.frame(timeline.impact());
    EXPECT_NEAR(landed.envelope.y, 0, 1e-9);
    EXPECT_NEAR(landed.envelope.scale, 1, 1e-9);
}

TEST(IntroTimeline, TheLockupFormsAndLeaves) {
    const IntroTimeline timeline = filmTimeline();
    // Each letter is typed at its time: invisible, low and blurred just before, fully in later.
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The letters come 0.05 apart, so letter 4 is typed at 2.925 and sampled again at 3.425,
        // when it has to be at rest.
        const double typed = timeline.letterTimes()[k];
        const IntroPlacement before = timeline.frame(justBefore(typed)).letters[k];
        EXPECT_EQ(before.opacity, 0);
        EXPECT_DOUBLE_EQ(before.y, 6);
        EXPECT_DOUBLE_EQ(before.blur, 4);
        const IntroPlacement after = timeline.frame(typed + 0.5).letters[k];
        EXPECT_DOUBLE_EQ(after.opacity, 1);
        EXPECT_NEAR(after.y, 0, 1e-9);
    }
    // The stamp rests on the mark's place once the letters are in.
    const IntroFrame formed = timeline.frame(3.5);
    // The reduced film's lockup is expected at this same x, so a change to the layout has to be
    // made in both tests.
    EXPECT_DOUBLE_EQ(formed.stamp.x, -105.57644810312837);
    // The envelope's spring has all but settled: what is left of it is below a thousandth.
    EXPECT_NEAR(formed.stamp.y, 0, 1e-3);
    EXPECT_NEAR(formed.stamp.scale, 1, 1e-3);
    EXPECT_EQ(formed.envelope.opacity, 0);
    EXPECT_EQ(formed.stampCard, 0);

    // 4.8 is the first moment without the lockup and also the moment the first caption appears.
    // The later times make sure that nothing of the lockup returns, up to the last frame.
    for (const double t : {4.8, 5.0, 8.0, 12.0}) {
        SCOPED_TRACE(t);
        const IntroFrame gone = timeline.frame(t);
        EXPECT_EQ(gone.envelope, IntroPlacement::hidden());
        EXPECT_EQ(gone.stamp, IntroPlacement::hidden());
        for (const IntroPlacement& letter : gone.letters) EXPECT_EQ(letter, IntroPlacement::hidden());
        EXPECT_FALSE(gone.sweep);
    }
}

TEST(IntroTimeline, TheSweepRunsOnlyBetweenItsEnds) {
    const IntroTimeline timeline = filmTimeline();
    // Together with the times below, these narrow the ends down: the sweep begins after 3.1 and by
    // 3.11, and is over between 3.74 and 3.751.
    for (const double t : {3.0, 3.1, 3.751, 3.76, 4.5}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(timeline.frame(t).sweep);
    }
    std::optional<double> last;
    for (const double t : {3.11, 3.3, 3.5, 3.74}) {
        SCOPED_TRACE(t);
        const auto sweep = timeline.frame(t).sweep;
        // The assertion has to come before the dereference, because reading an empty optional is
        // undefined.
        ASSERT_TRUE(sweep);
        EXPECT_GT(*sweep, 0);
        EXPECT_LT(*sweep, 1);
        // The first sample has nothing to compare with; from the second on, progress has to grow
        // strictly.
        if (last) EXPECT_GT(*sweep, *last);
        last = sweep;
    }
}

TEST(IntroTimeline, TheMiniatureAndCaptionsOfTheFullFilm) {
    const IntroTimeline timeline = filmTimeline();
    const struct {
        double time;
        std::size_t miniatures;
        // Empty means that no caption has been shown yet. Once there is one, it stays set to the
        // end: at 12.0 it is still caption 2, and only its placement has faded to 0.
        std::optional<int> caption;
    } cases[] = {
        {0, 0, {}},    {4.19, 0, {}}, {4.2, 1, {}}, {4.79, 1, {}}, {4.8, 1, 0}, {6.79, 1, 0},
        {6.81, 1, 1},  {8.79, 1, 1},  {8.8, 1, 2},  {10.8, 1, 2},  {11.9, 1, 2}, {12.0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const IntroFrame frame = timeline.frame(c.time);
        EXPECT_EQ(frame.miniatures.size(), c.miniatures);
        // The two lists run in parallel, one opacity for each miniature.
        EXPECT_EQ(frame.miniatureOpacities.size(), c.miniatures);
        EXPECT_EQ(frame.caption, c.caption);
    }
    // The miniature fades and shrinks a little while the film hands over.
    const IntroFrame end = timeline.frame(12);
    // The miniature stays in the list at the end with opacity 0, so index 0 is still valid here.
    EXPECT_DOUBLE_EQ(end.miniatureOpacities[0], 0);
    EXPECT_DOUBLE_EQ(end.miniatureScale, 0.98);
    EXPECT_DOUBLE_EQ(end.captionPlacement.opacity, 0);
    EXPECT_DOUBLE_EQ(timeline.frame(7).miniatureOpacities[0], 1);
}

// The miniature's key caps light up at the times the intro sound clicks them.
TEST(IntroTimeline, EachKeyTimeLightsItsKeyCap) {
    const IntroTimeline timeline = filmTimeline();
    const IntroHint pressed[] = {IntroHint::stack1, IntroHint::stack2, IntroHint::stack3,
                                 IntroHint::space1, IntroHint::archive, IntroHint::undo};
    // The loop indexes the key times by the length of this list, so a difference in length has to
    // stop the test first.
    ASSERT_EQ(timeline.keyTimes().size(), std::size(pressed));
    for (std::size_t k = 0; k < std::size(pressed); ++k) {
        SCOPED_TRACE(label(pressed[k]));
        const double time = timeline.keyTimes()[k];
        // 0.3 after its time a cap has to be fully lit. For the first key that is 5.8, the moment
        // of the second, so a cap stays lit while the next one is clicked.
        EXPECT_NEAR(timeline.frame(time + 0.3).miniatures.at(0).hint(pressed[k]), 1, 1e-9);
        // A cap may already glow faintly before its click, but it has to stay below 0.41.
        EXPECT_LT(timeline.frame(justBefore(time)).miniatures.at(0).hint(pressed[k]), 0.41);
    }
}

TEST(IntroTimeline, TheReducedFilmCrossFadesStillPictures) {
    const IntroTimeline timeline = filmTimeline(IntroTimeline::Variant::reduced);
    for (double t = 0; t < 0.9; t += 0.05) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(timeline.frame(t).miniatures.empty());
    }
    // Nothing moves: the envelope never shows and the lockup stands at rest while it fades.
    const IntroFrame lockup = timeline.frame(0.8);
    EXPECT_EQ(lockup.envelope, IntroPlacement::hidden());
    EXPECT_FALSE(lockup.sweep);
    EXPECT_DOUBLE_EQ(lockup.stamp.x, -105.57644810312837);
    // Stamp and letter have the same opacity, so the lockup fades as one picture.
    EXPECT_DOUBLE_EQ(lockup.stamp.opacity, lockup.letters[0].opacity);
    EXPECT_GT(lockup.stamp.opacity, 0.9);

    // Frames have to hold exactly these three moments of the miniature, whatever the film's time,
    // which shows that the pictures stand still.
    const IntroMiniature stills[] = {IntroMiniature::at(1.95), IntroMiniature::at(3.95), IntroMiniature::at(5.95)};
    const struct {
        double time;
        // Two pictures mean a cross-fade, with the older one first. The caption changes during it:
        // at 1.7 pictures 0 and 1 still go with caption 0, at 1.85 with caption 1.
        std::vector<int> pictures;
        int caption;
    } cases[] = {
        {1.0, {0}, 0},    {1.3, {0}, 0},    {1.7, {0, 1}, 0}, {1.85, {0, 1}, 1},
        {2.1, {1}, 1},    {2.5, {1, 2}, 1}, {2.6, {1, 2}, 2}, {3.2, {2}, 2},
        {3.5, {2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const IntroFrame frame = timeline.frame(c.time);
        ASSERT_EQ(frame.miniatures.size(), c.pictures.size());
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            EXPECT_EQ(frame.miniatures[i], stills[c.pictures[i]]);
            EXPECT_GT(frame.miniatureOpacities[i], 0);
        }
        EXPECT_EQ(frame.caption, c.caption);
        EXPECT_EQ(frame.miniatureScale, 1);
    }
    // Unlike the full film, this one drops the miniature from the list before its end at 3.85.
    EXPECT_TRUE(timeline.frame(3.8).miniatures.empty());
}

}  // namespace
}  // namespace velmo
