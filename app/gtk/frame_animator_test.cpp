/*
 * Runs an animator against a real window's frame clock and checks the values it applies, frame by
 * frame. The fixture's animator drives a label's opacity and records each applied value with its
 * frame time. The tests start animations, run the main loop until the animator stops, and then
 * read the samples; some also draw one more frame to see that nothing is applied after the end.
 */
#include "app/gtk/frame_animator.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/motion.hpp"

namespace velmo {
namespace {

struct FrameSample {
    std::int64_t frameTime;
    double value;
};

// The label and the samples are declared before the animator, whose callback uses them, and so are
// destroyed after it.
struct FrameAnimatorWindow : ::testing::Test {
    // Runs before any fixture object exists, as the window and label members need GTK started when
    // they are constructed.
    static void SetUpTestSuite() { initGtkForTests(); }

    Gtk::Window window;
    Gtk::Label label{"Row"};
    std::vector<FrameSample> samples;
    FrameAnimator opacity{label, 0, [this](double value) {
                              label.set_opacity(value);
                              GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(label.gobj()));
                              samples.push_back({clock != nullptr ? gdk_frame_clock_get_frame_time(clock) : 0, value});
                          }};

    void SetUp() override {
        // The animator takes its starting value of 0 as already applied, so the label has to be
        // given it here.
        label.set_opacity(0);
        window.set_child(label);
        window.set_default_size(320, 200);
        window.present();
        // Without a frame clock `animate` would land at once and the tests would see no frames.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return label.get_frame_clock() != nullptr; }));
    }

    // The settings are shared beyond one test, so reduced motion must not carry over to the next.
    void TearDown() override { Motion::setSettings(MotionSettings{}); }

    // Draws another frame and says whether the animator applied anything in it.
    bool appliesInANextFrame() {
        const std::size_t before = samples.size();
        GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(label.gobj()));
        const std::int64_t now = gdk_frame_clock_get_frame_time(clock);
        // An animator at rest asks for no frame, so the redraw makes the clock advance.
        window.queue_draw();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_time(clock) > now; }));
        return samples.size() > before;
    }
};

TEST_F(FrameAnimatorWindow, TheRowSpringBringsThePropertyToItsTargetAndThenStopsTicking) {
    opacity.animate(1, Motion::row.animation(false));
    EXPECT_TRUE(opacity.isAnimating());
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opacity.isAnimating(); }));

    EXPECT_EQ(label.get_opacity(), 1);
    EXPECT_EQ(opacity.value(), 1);
    // One sample could be a mere jump to the target; two show that it took frames.
    ASSERT_GE(samples.size(), 2u);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        EXPECT_GE(samples[i].value, samples[i - 1].value) << "frame " << i;  // critically damped: no overshoot
    }
    EXPECT_FALSE(appliesInANextFrame());
}

TEST_F(FrameAnimatorWindow, WithReducedMotionTheRowLandsByOneShortEaseOut) {
    Motion::setSettings({.reducesMotion = true});
    const Animation animation = Motion::row.animation(false);
    ASSERT_EQ(animation, Motion::reducedAnimation());

    opacity.animate(1, animation);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opacity.isAnimating(); }));

    ASSERT_GE(samples.size(), 2u);
    const auto elapsed = [&](std::size_t i) { return static_cast<double>(samples[i].frameTime - samples[0].frameTime) / 1e6; };
    // Leaves out the last sample, which is the landing on the target and not a point on the curve.
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i << " at " << elapsed(i) << " s");
        EXPECT_LT(elapsed(i), 0.15);
        // The value runs from 0 to 1, so it equals the curve's own output: at 0.075 s the curve is
        // read at 0.5.
        EXPECT_DOUBLE_EQ(samples[i].value, Animation::kEaseOutCurve.value(elapsed(i) / 0.15));
    }
    EXPECT_GE(elapsed(samples.size() - 1), 0.15);
    EXPECT_EQ(samples.back().value, 1);
    EXPECT_EQ(label.get_opacity(), 1);
}

TEST_F(FrameAnimatorWindow, RetargetingStartsFromTheValueShown) {
    // Ten seconds is long enough for the value to be still far from 1 when the loop below stops.
    opacity.animate(1, Animation::linear(10));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return opacity.value() > 0; }));
    const double shown = opacity.value();
    // The index of the first sample that the new animation will add.
    const std::size_t retargeted = samples.size();

    opacity.animate(0, Animation::linear(0.05));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opacity.isAnimating(); }));
    EXPECT_EQ(label.get_opacity(), 0);
    ASSERT_GT(samples.size(), retargeted);
    // The first frame after retargeting has an elapsed time of 0, so it repeats the shown value
    // without a jump.
    EXPECT_EQ(samples[retargeted].value, shown);
    for (std::size_t i = retargeted + 1; i < samples.size(); ++i) EXPECT_LE(samples[i].value, samples[i - 1].value) << "frame " << i;
}

TEST_F(FrameAnimatorWindow, ChangesLandAtOnceWithoutAnimation) {
    withoutAnimation([&] { opacity.animate(0.5, Motion::row.animation(false)); });
    EXPECT_FALSE(opacity.isAnimating());
    EXPECT_EQ(samples.back().value, 0.5);
    EXPECT_NEAR(label.get_opacity(), 0.5, 1.0 / 255);  // GTK keeps opacity in 8 bits
    // The scope has ended with the call, so the spring below can start.
    EXPECT_FALSE(isAnimationDisabled());

    opacity.animate(1, Motion::row.animation(false));
    opacity.animate(0.25, std::nullopt);  // stops the spring under way
    EXPECT_FALSE(opacity.isAnimating());
    EXPECT_EQ(samples.back().value, 0.25);
    EXPECT_FALSE(appliesInANextFrame());
}

// A value asked to move to where it already rests has nothing to show: no frame is asked for it.
TEST_F(FrameAnimatorWindow, AnimatingToTheValueAtRestStartsNoTicking) {
    // The animator was built at 0 and has not moved yet.
    opacity.animate(0, Motion::row.animation(false));
    EXPECT_FALSE(opacity.isAnimating());
    EXPECT_FALSE(appliesInANextFrame());

    opacity.animate(1, Motion::row.animation(false));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !opacity.isAnimating(); }));
    // The same rule after a real run, where the value rests on 1 because the last step set it to
    // the exact target.
    opacity.animate(1, Motion::row.animation(false));
    EXPECT_FALSE(opacity.isAnimating());
    EXPECT_FALSE(appliesInANextFrame());
}

}  // namespace
}  // namespace velmo
