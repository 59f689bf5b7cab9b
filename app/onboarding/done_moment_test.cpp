/*
 * Runs a DoneMoment in a GTK window and checks when its rows appear, what it plays and how often
 * it completes the onboarding. DoneMomentWindow builds the model, the moment and the window and
 * waits until the moment is mapped; a test then sets the time itself with advanceTo, whose first
 * call starts the deal. The motion settings and the shared Feedback outlive a test, so the fixture
 * sets both before it builds the moment and resets them when it goes. The last test leaves the
 * time to the window's own frame clock instead.
 */
#include "app/onboarding/done_moment.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/motion.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {
namespace {

class RecordingMoments final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment moment) override { played.push_back(moment); }
    std::vector<FeedbackMoment> played;
};

// A done moment on screen over a model at the done step, on a virtual frame clock, with the
// feedback recorded and the moment slowdown given.
struct DoneMomentWindow : OnboardingModelTest {
    explicit DoneMomentWindow(bool reduceMotion, double slowdown = 1) {
        MotionSettings settings = Motion::settings();
        settings.momentSlowdown = slowdown;
        Motion::setSettings(settings);
        Feedback::setShared(std::make_shared<Feedback>(
            sounds, std::make_shared<NoHaptics>(), [] { return FeedbackInput::programmatic; }, [] { return true; },
            [] { return false; }));
        model = make(cardState(OnboardingStep::done));
        model->onComplete = [this] { ++completions; };
        moment = std::make_unique<DoneMoment>(*model, reduceMotion, false);
        window.set_default_size(600, 600);
        window.set_child(*moment);
        window.present();
        // The deal can only start once the moment is mapped, so tests that set a time assert this
        // flag first.
        shown = iterateMainLoopUntil([&] { return moment->get_mapped(); });
    }
    ~DoneMomentWindow() override {
        // The moment is taken out first because the window, declared after it, is destroyed before
        // it.
        window.unset_child();
        window.destroy();
        Feedback::setShared(Feedback::silent());
        MotionSettings settings = Motion::settings();
        settings.momentSlowdown = 1;
        Motion::setSettings(settings);
    }
    // The empty body makes this fixture a concrete class, so a test can create it as a local
    // object with its own arguments.
    void TestBody() override {}

    // Declared before the window so that GTK is started when the window is constructed.
    GtkStarted started;
    std::shared_ptr<RecordingMoments> sounds = std::make_shared<RecordingMoments>();
    std::shared_ptr<OnboardingModel> model;
    std::unique_ptr<DoneMoment> moment;
    Gtk::Window window;
    bool shown = false;
    int completions = 0;
};

TEST(DoneMoment, TheRowsLandOneAfterAnotherAndTheMomentCompletesAfterItsPause) {
    for (const double slowdown : {1.0, 2.0}) {
        SCOPED_TRACE(slowdown);
        DoneMomentWindow done(false, slowdown);
        ASSERT_TRUE(done.shown);
        done.moment->advanceTo(0);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(done.moment->rowLook(row).opacity, 0);
        EXPECT_EQ(done.moment->dealt(), 1);
        // The rows still to come wait above their places, slightly smaller.
        EXPECT_DOUBLE_EQ(done.moment->rowLook(1).offset, -64);
        EXPECT_DOUBLE_EQ(done.moment->rowLook(2).offset, -128);
        EXPECT_DOUBLE_EQ(done.moment->rowLook(2).scale, 0.96);
        // The times lie 1 ms either side of the landings at 0.09 s and 0.18 s. With slowdown 2 the
        // landing at 0.09 s moves to 0.18 s and is tried at 0.178 s and 0.182 s.
        for (const auto& [time, dealt] : {std::pair{0.089, 1}, {0.091, 2}, {0.179, 2}, {0.181, 3}}) {
            done.moment->advanceTo(time * slowdown);
            EXPECT_EQ(done.moment->dealt(), dealt) << time;
        }
        EXPECT_GT(done.moment->rowLook(0).opacity, 0);
        // At 0.181 s the last row was dealt only 0.001 s ago, so it has left its waiting place but
        // is still far from its own.
        EXPECT_LT(done.moment->rowLook(2).offset, 0);
        EXPECT_GT(done.moment->rowLook(2).offset, -128);
        EXPECT_LT(done.moment->rowLook(2).scale, 1);
        // The deal ends at 3 * 0.09 + 1.4 = 1.67 s, so 1.66 s is just before the end and 1.68 s
        // just after it.
        done.moment->advanceTo(1.66 * slowdown);
        EXPECT_EQ(done.completions, 0);
        EXPECT_NEAR(done.moment->rowLook(2).opacity, 1, 0.01);
        EXPECT_NEAR(done.moment->rowLook(2).offset, 0, 0.5);
        done.moment->advanceTo(1.68 * slowdown);
        EXPECT_EQ(done.completions, 1);
        EXPECT_TRUE(done.moment->hasCompleted());
        EXPECT_EQ(done.sounds->played, std::vector{FeedbackMoment::accountConnected});
    }
}

TEST(DoneMoment, TheSpringStretchesWithTheSlowdown) {
    // Needed for its constructor, which sets the shared moment slowdown to 2, the same factor as
    // in the deals compared with it below.
    DoneMomentWindow slow(false, 2);
    // Twice the response: a row is less far down at the same time after its landing.
    EXPECT_LT(DealtRowLook::of(1, 0.1, DoneDeal{false, 2}).offset, DealtRowLook::of(1, 0.1, DoneDeal{false, 1}).offset);
    EXPECT_EQ(DoneDeal({false, 2}).rowAnimation(), Motion::momentAnimation(false));
    EXPECT_DOUBLE_EQ(DoneDeal({false, 2}).completion(), 2 * DoneDeal({false, 1}).completion());
}

TEST(DoneMoment, ReducedMotionShowsAllRowsAtOnceAndPlaysNoSound) {
    DoneMomentWindow done(true);
    ASSERT_TRUE(done.shown);
    done.moment->advanceTo(0);
    EXPECT_EQ(done.moment->dealt(), 3);
    done.moment->advanceTo(0.2);
    for (int row = 0; row < 3; ++row) {
        EXPECT_DOUBLE_EQ(done.moment->rowLook(row).opacity, 1);
        EXPECT_DOUBLE_EQ(done.moment->rowLook(row).offset, 0);
        EXPECT_DOUBLE_EQ(done.moment->rowLook(row).scale, 1);
    }
    // Reduced motion leaves out the 0.27 s of dealing, so the end comes at 1.4 s.
    done.moment->advanceTo(1.39);
    EXPECT_EQ(done.completions, 0);
    done.moment->advanceTo(1.41);
    EXPECT_EQ(done.completions, 1);
    EXPECT_TRUE(done.sounds->played.empty());
}

TEST(DoneMoment, OpenInboxDuringTheDealCompletesOnce) {
    DoneMomentWindow done(false);
    ASSERT_TRUE(done.shown);
    done.moment->advanceTo(0);
    done.moment->advanceTo(0.1);
    EXPECT_EQ(done.moment->openButton().button().get_child() != nullptr, true);
    // Emitting the signal runs its handlers before the call returns, so the count can be checked
    // on the next line.
    g_signal_emit_by_name(done.moment->openButton().button().gobj(), "clicked");
    EXPECT_EQ(done.completions, 1);
    // Well past 1.67 s, where the deal would have completed by itself and counted a second time.
    done.moment->advanceTo(3);
    EXPECT_EQ(done.completions, 1);
}

TEST(DoneMoment, AMomentTakenOffScreenCompletesNothing) {
    DoneMomentWindow done(false);
    ASSERT_TRUE(done.shown);
    done.moment->advanceTo(0);
    // Hiding the window unmaps its child, which is what stops the deal; the time set afterwards is
    // past the end and must change nothing.
    done.window.set_visible(false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !done.moment->get_mapped(); }));
    done.moment->advanceTo(3);
    EXPECT_EQ(done.completions, 0);
    EXPECT_FALSE(done.moment->hasCompleted());
    EXPECT_EQ(done.model->phase(), OnboardingModel::Phase::done());
}

TEST(DoneMoment, OnTheRealFrameClockTheMomentCompletesByItself) {
    // The slowdown of 0.1 cuts the real wait to 1.4 * 0.1 = 0.14 s. The fixture's own moment does
    // not follow the clock and is given no time, so the one completion comes from the second
    // moment.
    DoneMomentWindow done(true, 0.1);
    // A second moment that follows the window's own frame clock.
    DoneMoment live(*done.model, true);
    done.window.set_child(live);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return live.hasCompleted(); }));
    EXPECT_EQ(done.completions, 1);
    // The second moment is destroyed before the fixture, so it has to leave the window here.
    done.window.unset_child();
}

}  // namespace
}  // namespace velmo
