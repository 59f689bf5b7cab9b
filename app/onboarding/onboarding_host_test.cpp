#include "app/onboarding/onboarding_host.hpp"

#include <gdkmm/frameclock.h>
#include <gtest/gtest.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/gtk/frame_animator.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/onboarding/intro_controls.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {
namespace {

// A labels card that owns its Back, as `GmailLabelsCardView` does.
struct LabelsCardStandIn : Gtk::Label {
    explicit LabelsCardStandIn(std::function<void()> onBack) : Gtk::Label("labels card"), onBack_(std::move(onBack)) {}
    void back() { onBack_(); }

private:
    std::function<void()> onBack_;
};

// Moves at every frame, as the list's placeholder and the sync sweep do, and counts its drawings.
struct MovingContent : Gtk::Widget {
    MovingContent() {
        add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>&) {
            queue_draw();
            return true;
        });
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        ++drawn;
        const GdkRGBA red{0.75f, 0.25f, 0.25f, 1};
        const graphene_rect_t bounds{{0, 0}, {float(get_width()), float(get_height())}};
        gtk_snapshot_append_color(snapshot->gobj(), &red, &bounds);
    }
    int drawn = 0;
};

TEST(FilmPlacementTest, TheFilmGrowsWithTheWindowUpToOnePointThreeTimes) {
    const FilmPlacement large = FilmPlacement::of({1280, 800});
    EXPECT_DOUBLE_EQ(large.scale, 1.3);
    EXPECT_NEAR(large.stage.width, 984.6, 0.05);
    EXPECT_NEAR(large.stage.height, 615.4, 0.05);
    const FilmPlacement small = FilmPlacement::of({500, 400});
    EXPECT_DOUBLE_EQ(small.scale, 400.0 / 560);
    EXPECT_NEAR(small.stage.width, 700, 1e-9);
    EXPECT_NEAR(small.stage.height, 560, 1e-9);
}

TEST(IntroClockTest, FilmTimeIsFrozenElseSinceTheStartAndNeverBeforeIt) {
    EXPECT_EQ(IntroClock{}.time(10), 0);
    EXPECT_EQ((IntroClock{.start = 4}).time(10), 6);
    EXPECT_EQ((IntroClock{.start = 12}).time(10), 0) << "a start still ahead (the sound's lead)";
    EXPECT_EQ((IntroClock{.start = 4, .frozen = 5}).time(10), 5);
    EXPECT_EQ((IntroClock{.start = std::nan("")}).time(10), 0);
}

// A host around a plain content widget in a window, with the film's time, its sound and the
// session's services recorded.
struct OnboardingHostTest : OnboardingModelTest {
    struct Pending {
        double seconds;
        std::function<void()> call;
        bool cancelled = false;
    };

    ~OnboardingHostTest() override {
        if (window) {
            window->unset_child();
            window->destroy();
        }
        tourFirstFrameRows().reset();
        filmControlFrames().clear();
    }

    OnboardingHost::Services services(std::shared_ptr<OnboardingModel> onboarding) {
        OnboardingHost::Services given{.onboarding = std::move(onboarding)};
        given.options = options;
        given.reducesMotion = reducesMotion;
        given.requestLabels = [this] { ++labelRequests; };
        given.closePalette = [this] { closed.push_back(isAnimationDisabled() ? "palette quietly" : "palette"); };
        given.closeTray = [this] { closed.push_back(isAnimationDisabled() ? "tray quietly" : "tray"); };
        given.threadCount = [] { return std::size_t{42}; };
        given.makeCard = [this](OnboardingStep step) -> Gtk::Widget* {
            cards.push_back(step);
            if (!cardsTakeTheKeyboard) return new Gtk::Label("card");
            // As a real card does: the keyboard to its first control once it maps.
            auto* card = new Gtk::Button("card");
            card->signal_map().connect([this, card] {
                Glib::signal_idle().connect_once([this, card] {
                    card->grab_focus();
                    cardsGrabbing.push_back(card);
                });
            });
            return card;
        };
        given.labels = labels;
        given.makeLabelsCard = [this](bool isInFirstRun, std::function<void()> onBack) -> Gtk::Widget* {
            labelsCardInFirstRun = isInFirstRun;
            // The card keeps its Back as the real one does, so the layer it replaces goes with it.
            auto* card = new LabelsCardStandIn(std::move(onBack));
            labelsBack = [card] { card->back(); };
            return card;
        };
        given.sound = {
            .load =
                [this](const IntroSoundCues&, std::function<void(bool)> loaded) {
                    ++soundLoads;
                    soundLoaded = std::move(loaded);
                },
            .start =
                [this](bool muted) {
                    startedMuted = muted;
                    soundRuns = lead.has_value();
                    return lead;
                },
            .fade =
                [this](double target, bool stopping) {
                    fades.emplace_back(target, stopping);
                    if (stopping) soundRuns = false;
                },
            .isRunning = [this] { return soundRuns; },
        };
        given.timer = {
            .now = [this] { return now; },
            .after =
                [this](double seconds, std::function<void()> call) {
                    pending.push_back(std::make_shared<Pending>(Pending{seconds, std::move(call)}));
                    return [entry = pending.back()] { entry->cancelled = true; };
                },
        };
        return given;
    }

    OnboardingHost& build(std::shared_ptr<OnboardingModel> onboarding) {
        model = std::move(onboarding);
        host = Gtk::make_managed<OnboardingHost>(wrapped ? *wrapped : content, services(model));
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(1280, 800);
        window->set_child(*host);
        return *host;
    }

    OnboardingHost& show(std::shared_ptr<OnboardingModel> onboarding) {
        build(std::move(onboarding));
        window->present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->get_mapped(); }));
        return *host;
    }

    std::shared_ptr<Pending> lastPending() const { return pending.empty() ? nullptr : pending.back(); }

    GtkStarted started;
    OnboardingOptions options{};
    bool reducesMotion = false;
    std::shared_ptr<GmailLabelsModel> labels;
    std::shared_ptr<OnboardingModel> model;
    Gtk::Label content{"content"};
    // The content a test wraps instead of the label.
    std::unique_ptr<Gtk::Widget> wrapped;
    OnboardingHost* host = nullptr;
    std::unique_ptr<Gtk::Window> window;
    double now = 100;
    std::optional<double> lead{0.3};
    bool soundRuns = false;
    int soundLoads = 0;
    std::function<void(bool)> soundLoaded{};
    std::optional<bool> startedMuted;
    std::vector<std::pair<double, bool>> fades;
    std::vector<std::shared_ptr<Pending>> pending;
    std::vector<std::string> closed;
    std::vector<OnboardingStep> cards;
    bool cardsTakeTheKeyboard = false;
    // The cards that asked for the keyboard, in order.
    std::vector<Gtk::Widget*> cardsGrabbing;
    int labelRequests = 0;
    bool labelsCardInFirstRun = false;
    std::function<void()> labelsBack{};
};

TEST_F(OnboardingHostTest, AFrozenFilmStandsStillWithItsControlsAndWithoutSoundOrHandOver) {
    options.introTime = 5;
    OnboardingHost& shown = show(make(OnboardingState{}));
    EXPECT_EQ(shown.clock().frozen, 5);
    EXPECT_FALSE(shown.clock().start.has_value());
    EXPECT_FALSE(shown.isTicking());
    EXPECT_EQ(soundLoads, 0);
    EXPECT_TRUE(pending.empty());
    ASSERT_NE(shown.filmControls(), nullptr);
    EXPECT_TRUE(shown.cover().covers);
    EXPECT_FALSE(content.get_sensitive());
}

TEST_F(OnboardingHostTest, ReducedMotionRunsTheShortFilmInSilence) {
    reducesMotion = true;
    OnboardingHost& shown = show(make(OnboardingState{}));
    EXPECT_EQ(soundLoads, 0);
    EXPECT_EQ(shown.clock().start, now);
    EXPECT_TRUE(shown.isTicking());
    ASSERT_NE(shown.filmControls(), nullptr);
    EXPECT_EQ(shown.filmControls()->soundButton(), nullptr);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0]->seconds, 3.85);
    pending[0]->call();
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
    EXPECT_FALSE(shown.isTicking());
}

TEST_F(OnboardingHostTest, TheFilmRunsFromTheMomentTheWindowIsOnScreenNotFromItsMaking) {
    reducesMotion = true;
    OnboardingHost& built = build(make(OnboardingState{}));
    EXPECT_FALSE(built.clock().start.has_value());
    EXPECT_TRUE(pending.empty()) << "nothing hands over a film nobody saw";
    now = 113;  // a slow start-up between the window's making and its showing
    window->present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return built.get_mapped(); }));
    EXPECT_EQ(built.clock().start, 113);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0]->seconds, 3.85);
}

TEST_F(OnboardingHostTest, TheSoundsLeadPutsFilmTimeZeroOnItsFirstSampleAndDelaysTheHandOver) {
    OnboardingHost& shown = show(make(OnboardingState{}));
    ASSERT_EQ(soundLoads, 1);
    EXPECT_FALSE(shown.clock().start.has_value()) << "the film waits while its sound is prepared";
    EXPECT_FALSE(shown.isTicking());
    soundLoaded(true);
    EXPECT_EQ(startedMuted, false);
    EXPECT_DOUBLE_EQ(*shown.clock().start, now + 0.3);
    EXPECT_TRUE(shown.isTicking());
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0]->seconds, 12.3);

    // Switching the sound fades it without stopping it.
    model->toggleSound();
    model->toggleSound();
    EXPECT_EQ(fades, (std::vector<std::pair<double, bool>>{{0, false}, {0.8, false}}));
    pending[0]->call();
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
    EXPECT_EQ(fades.back(), (std::pair<double, bool>{0, true}));
}

TEST_F(OnboardingHostTest, SkippingCancelsTheRunFadesTheSoundOutAndForgetsTheControls) {
    OnboardingHost& shown = show(make(OnboardingState{}));
    soundLoaded(true);
    ASSERT_TRUE(iterateMainLoopUntil([] { return !filmControlFrames().empty(); }));
    const auto handOver = lastPending();
    model->filmFinished();
    EXPECT_TRUE(handOver->cancelled);
    EXPECT_EQ(fades, (std::vector<std::pair<double, bool>>{{0, true}}));
    EXPECT_TRUE(filmControlFrames().empty());
    EXPECT_FALSE(shown.isTicking());
    EXPECT_EQ(shown.filmControls(), nullptr);
}

TEST_F(OnboardingHostTest, TheWelcomeCardInTheFilmNeverTakesTheKeyboardAndTheCardAfterItDoes) {
    // A screen reader says the card's title at each copy that takes the keyboard.
    cardsTakeTheKeyboard = true;
    show(make(OnboardingState{}));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return cardsGrabbing.size() == 1; }));
    Gtk::Widget* const inFilm = cardsGrabbing.front();
    EXPECT_FALSE(inFilm->has_focus());
    model->filmFinished();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return cardsGrabbing.size() == 2; }));
    EXPECT_EQ(cards, (std::vector<OnboardingStep>{OnboardingStep::welcome, OnboardingStep::welcome}));
    EXPECT_TRUE(cardsGrabbing.back()->has_focus());
}

TEST_F(OnboardingHostTest, ARunCancelledWhileItsSoundLoadsNeverStartsIt) {
    options.isSoundSilent = true;
    show(make(OnboardingState{}));
    model->filmFinished();
    soundLoaded(true);
    EXPECT_FALSE(startedMuted.has_value());
    EXPECT_TRUE(pending.empty());
}

TEST_F(OnboardingHostTest, EnteringDoneClosesThePaletteAndTheTrayWithoutAnimation) {
    labels = GmailLabelsModel::make(nullptr, nullptr, {}, main.executor());
    OnboardingState state = cardState(OnboardingStep::tour);
    show(make(state));
    EXPECT_EQ(tourFirstFrameRows(), std::nullopt) << "shown in the tour, which did not begin here";
    model->endTour();
    ASSERT_EQ(model->phase(), OnboardingModel::Phase::done());
    EXPECT_EQ(closed, (std::vector<std::string>{"palette quietly", "tray quietly"}));
    EXPECT_TRUE(host->cover().covers);
    EXPECT_EQ(host->cover().blur, 18);
    // The done moment goes on dealing when the labels change beneath it.
    Gtk::Widget* const moment = host->phaseLayer();
    ASSERT_NE(moment, nullptr);
    labels->labels.set({{"ann", {LabelOverview{.accountID = "ann", .labelID = "L1", .name = "Clients"}}}});
    EXPECT_EQ(host->phaseLayer(), moment);
}

// The fade is the reduced form of motion already: it runs with reduced motion too.
TEST_F(OnboardingHostTest, TheWindowFadesIntoAndOutOfTheDoneMoment) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        reducesMotion = reduced;
        show(make(cardState(OnboardingStep::tour)));
        model->endTour();
        ASSERT_EQ(model->phase(), OnboardingModel::Phase::done());
        EXPECT_EQ(host->cover().blur, 18);
        EXPECT_EQ(host->drawnCover().blur, 0) << "the fade starts from the tour's open window";
        EXPECT_EQ(host->drawnCover().fill, 0);
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->fadeProgress() == 1; }));
        EXPECT_EQ(host->drawnCover().blur, 18);
        Gtk::Widget* const moment = host->phaseLayer();
        ASSERT_NE(moment, nullptr);

        model->complete();
        ASSERT_EQ(model->phase(), OnboardingModel::Phase::inactive());
        EXPECT_EQ(host->leavingLayer(), moment) << "the moment fades out over the inbox";
        EXPECT_EQ(host->drawnCover().blur, 18);
        EXPECT_TRUE(content.get_sensitive()) << "the inbox takes input while the moment fades";
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->leavingLayer() == nullptr; }));
        EXPECT_EQ(host->drawnCover().blur, 0);
        EXPECT_EQ(host->fadeProgress(), 1);
        window->unset_child();
        window->destroy();
        window.reset();
    }
}

TEST_F(OnboardingHostTest, OnlyAReplayedFilmFadesIntoWhatFollows) {
    reducesMotion = true;
    show(make(OnboardingState{}));
    ASSERT_EQ(pending.size(), 1u);
    pending[0]->call();
    ASSERT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
    EXPECT_EQ(host->leavingLayer(), nullptr) << "the first showing hands over at once";
    EXPECT_EQ(host->fadeProgress(), 1);

    model->replayFilm();
    ASSERT_TRUE(model->isReplaying.get());
    Gtk::Widget* const film = host->phaseLayer();
    const auto handOver = lastPending();
    ASSERT_FALSE(handOver->cancelled);
    handOver->call();
    ASSERT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
    EXPECT_EQ(host->leavingLayer(), film);
    EXPECT_LT(host->fadeProgress(), 1);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return host->leavingLayer() == nullptr; }));
    EXPECT_EQ(host->drawnCover().blur, 18);
}

TEST_F(OnboardingHostTest, EnteringTheTourRecordsTheListsThreadCountAndUncoversTheWindow) {
    show(make(cardState(OnboardingStep::structure)));
    EXPECT_EQ(tourFirstFrameRows(), std::nullopt);
    EXPECT_FALSE(content.get_sensitive());
    model->primaryAction();
    main.runUntilIdle();
    clock.advance(std::chrono::seconds(1));
    ASSERT_EQ(model->phase(), OnboardingModel::Phase::tour());
    EXPECT_EQ(tourFirstFrameRows(), std::size_t{42});
    EXPECT_FALSE(host->cover().covers);
    EXPECT_EQ(host->cover().blur, 0);
    EXPECT_TRUE(content.get_sensitive());
}

TEST_F(OnboardingHostTest, TheStructureCardAsksForLabelsAtOnceAndAHostWithoutASourceOffersNone) {
    labels = GmailLabelsModel::make(nullptr, nullptr, {}, main.executor());
    labels->labels.set({{"ann", {LabelOverview{.accountID = "ann", .labelID = "L1", .name = "Clients", .threadCount = 40}}}});
    OnboardingState state = connectedAtTheAccountCard();
    state.step = OnboardingStep::structure;
    show(make(state));
    EXPECT_EQ(labelRequests, 1);
    EXPECT_TRUE(model->state->offeredLabels().empty());
    EXPECT_FALSE(host->showsLabelsCard()) << "nothing is under review";
    EXPECT_EQ(cards, (std::vector<OnboardingStep>{OnboardingStep::structure}));
}

TEST_F(OnboardingHostTest, LabelsUnderReviewShowTheLabelsCardWhoseBackPutsTheReviewOffAndGoesBack) {
    labels = GmailLabelsModel::make(nullptr, nullptr, {}, main.executor());
    show(make(cardState(OnboardingStep::structure)));
    EXPECT_FALSE(host->showsLabelsCard());
    labels->labels.set({{"ann", {LabelOverview{.accountID = "ann", .labelID = "L1", .name = "Clients"}}}});
    labels->reviewAccountID.set("ann");
    ASSERT_TRUE(host->showsLabelsCard());
    EXPECT_TRUE(labelsCardInFirstRun);
    ASSERT_TRUE(labelsBack);
    const OnboardingStep before = model->state->step;
    labelsBack();
    EXPECT_FALSE(labels->reviewAccountID.get().has_value());
    EXPECT_NE(model->state->step, before);
    EXPECT_FALSE(host->showsLabelsCard());
}

TEST_F(OnboardingHostTest, ACardDrawsTheMovingContentItCoversOnceAndTheUncoveredContentLive) {
    auto* moving = new MovingContent();
    wrapped.reset(moving);
    show(make(cardState(OnboardingStep::structure)));
    GdkFrameClock* frames = window->get_frame_clock()->gobj();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return moving->drawn > 0; }));
    const int drawn = moving->drawn;
    const gint64 frame = gdk_frame_clock_get_frame_counter(frames);
    // The content goes on asking for frames; under the settled card it is not drawn (and blurred) again.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gdk_frame_clock_get_frame_counter(frames) >= frame + 20; }));
    EXPECT_EQ(moving->drawn, drawn);

    model->primaryAction();
    main.runUntilIdle();
    clock.advance(std::chrono::seconds(1));
    ASSERT_FALSE(host->cover().covers);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return moving->drawn >= drawn + 5; }));
}

TEST_F(OnboardingHostTest, ACardWithNothingHappeningDrawsNoFrame) {
    show(make(cardState(OnboardingStep::welcome)));
    EXPECT_FALSE(host->isTicking());
    // Once the window has laid itself out, two seconds pass without a frame.
    EXPECT_TRUE(waitForQuietFrames(window->get_frame_clock()->gobj(), std::chrono::seconds(2)));
}

}  // namespace
}  // namespace velmo
