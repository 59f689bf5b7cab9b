/*
 * Drives real GTK widgets in a window on the main loop and checks where the tour draws, what it
 * says and when its steps finish. The layout tests report target frames to a registry of anchors;
 * the coach turns them into a hole and a card place, and the tests read those back from the
 * process-wide region and the widgets' bounds. Animation tests move time by hand, so a half-way
 * state can be compared exactly. The watcher tests put the coach over an inbox model and change
 * that model's fields. The card tests lay the card out without a coach. Waiting on the loop comes
 * before a check of allocated geometry, which GTK settles later than the call that caused it.
 */
#include "app/onboarding/tour_coach.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/tour_anchor_attachment.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/design/motion.hpp"
#include "app/trays/triage_bar_fixture.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/onboarding/tour_veil_region.hpp"

namespace velmo {
namespace {

// The widget's top left in its window, as the anchors measure.
Point coachCorner(Gtk::Widget& widget) {
    // The widget must already sit in a window: the root is what its (0, 0) is translated into, and
    // a widget without one has no such point.
    const graphene_point_t corner{0, 0};
    graphene_point_t inRoot{0, 0};
    EXPECT_TRUE(gtk_widget_compute_point(widget.gobj(), GTK_WIDGET(gtk_widget_get_root(widget.gobj())), &corner, &inRoot));
    return {inRoot.x, inRoot.y};
}

struct TourAnchorAttachmentTest : ::testing::Test {
    TourAnchorAttachmentTest() {
        box.append(marked);
        // The start alignments keep the label at its requested 120 by 40. Filled, it would be
        // stretched across the 400 wide box, and the exact sizes below would not hold.
        marked.set_size_request(120, 40);
        marked.set_halign(Gtk::Align::START);
        marked.set_valign(Gtk::Align::START);
        window.set_default_size(400, 300);
        window.set_child(box);
    }
    ~TourAnchorAttachmentTest() override {
        // The box is a member, not owned by the window, so it is taken out before the window is
        // destroyed.
        window.unset_child();
        window.destroy();
    }

    // Declared first, so it is built before the widgets below and outlives them, as members go in
    // reverse order.
    GtkStarted started;
    Gtk::Window window;
    Gtk::Box box{Gtk::Orientation::VERTICAL};
    Gtk::Label marked{"Archive"};
    TourAnchors anchors;
};

TEST_F(TourAnchorAttachmentTest, FollowsAMoveWithoutANewSizeAndGoesWithTheWidget) {
    // A local of the test, so it goes before the fixture's label and registry, both of which it
    // was given by reference.
    TourAnchorAttachment attachment(marked, TourTarget::archiveButton, anchors);
    window.present();
    // Looks the frame up anew at each call and returns a copy, so the waits below see the registry
    // as it is then.
    const auto frame = [&]() -> std::optional<Rect> {
        const auto found = anchors.frames().find(TourTarget::archiveButton);
        return found == anchors.frames().end() ? std::nullopt : std::optional(found->second);
    };
    // Waits for the size and not just for a frame, so that `start` is read after the label has its
    // final layout.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return frame() && frame()->size == Size{120, 40}; }));
    const Point start = coachCorner(marked);
    EXPECT_EQ(frame()->origin, start);

    // Its parent moves it down; its own size stays, so only the layout after it tells.
    marked.set_margin_top(30);
    // A margin lies outside the widget's own bounds: 30 above the label shifts its origin by 30
    // and leaves 120 by 40 as it was.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return frame() && frame()->origin.y == start.y + 30; }));
    EXPECT_EQ(frame()->size, (Size{120, 40}));

    // No target: no frame, and the last one comes back with the target, at once.
    attachment.setTarget(std::nullopt);
    // The main loop does not run between `setTarget` and this check, so the frame has to be
    // withdrawn within the call. The same holds for its return below.
    EXPECT_FALSE(frame());
    attachment.setTarget(TourTarget::archiveButton);
    EXPECT_TRUE(frame());

    // Hiding unmaps the label at once while the attachment still holds its target, so here the
    // mapping alone decides that the frame goes.
    marked.set_visible(false);
    EXPECT_FALSE(frame()) << "an unmapped widget points at nothing";
}

struct TourCoachTest : OnboardingModelTest {
    TourCoachTest() {
        window.set_default_size(1200, 800);
        // The region belongs to the process, not to a coach, so one left by an earlier test would
        // satisfy the waits here too early. The destructor clears it again for the tests that
        // follow.
        tourVeilRegion().reset();
    }
    ~TourCoachTest() override {
        // The destructor's body runs before the members go, so a coach that still exists is alive
        // when the window lets go of it.
        window.unset_child();
        window.destroy();
        tourVeilRegion().reset();
    }

    // `onOwnClock`: the test moves the coach's time with `advanceTo`.
    TourCoach& show(std::shared_ptr<OnboardingModel> onboarding, bool onOwnClock = false, bool reduceMotion = false) {
        // The model is kept in the fixture as well as given to the coach, so a test can move the
        // tour and watch the same coach respond.
        model = std::move(onboarding);
        // No window models are given: tests on this fixture finish a step by recording its event
        // on the onboarding model themselves.
        coach = std::make_unique<TourCoach>(TourCoach::Services{.onboarding = model,
                                                                .reduceMotion = reduceMotion,
                                                                .anchors = &anchors,
                                                                .followsFrameClock = !onOwnClock});
        window.set_child(*coach);
        window.present();
        // The full width matters, not just the mapping: the places expected later are worked out
        // from 1200, as in (1200 - 340) / 2 = 430 for a centred card.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return coach->get_mapped() && coach->get_width() == 1200; }));
        return *coach;
    }

    // A frame of the window, reported where the coach sees it at `inCoach`.
    void report(TourTarget target, Rect inCoach) {
        // The registry holds window coordinates, while the tests think in the coach's. With the
        // coach's corner at (0, 40), say, a list at (232, 52) is reported at (232, 92), and the
        // coach finds it at (232, 52) again.
        const Point corner = coachCorner(*coach);
        inCoach.origin.x += corner.x;
        inCoach.origin.y += corner.y;
        anchors.setFrame(inCoach, target, owner);
    }

    // The read step over the list, with the toolbar's Archive button laid out for the next.
    TourCoach& showReadStep(bool reduceMotion) {
        // Starts on the second step with the first one completed, so the next step has a target of
        // its own to move to.
        OnboardingState state = cardState(OnboardingStep::tour);
        state.tour.current = TourStep::read;
        state.tour.completed.insert(TourStep::move);
        // The coach runs on the test's clock: an animation started after this stands still until
        // `advanceTo` is called.
        TourCoach& shown = show(make(state), true, reduceMotion);
        report(TourTarget::list, Rect{{232, 52}, {400, 700}});
        report(TourTarget::archiveButton, Rect{{700, 60}, {40, 30}});
        // Both conditions are needed: the region is published from the coach's computed place,
        // while the card widget gets there with an allocation.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return tourVeilRegion() && laidOut(shown.card()); }));
        return shown;
    }

    // The card's top left in the coach, as it was last laid out (its padding is its margin).
    Point cardPlace(Gtk::Widget& card) {
        // The computed bounds leave the margins out, so they are taken off again to reach the
        // corner that the coach places.
        graphene_rect_t bounds;
        EXPECT_TRUE(gtk_widget_compute_bounds(card.gobj(), coach->gobj(), &bounds));
        return {bounds.origin.x - card.get_margin_start(), bounds.origin.y - card.get_margin_top()};
    }
    bool laidOut(Gtk::Widget& card) {
        // Widgets are allocated at whole pixels while the motion's place can be fractional, so the
        // drawn place is rounded first. With 430.4 drawn, a card at 430 passes and one at 431 does
        // not, its distance being 1.
        const Point at = cardPlace(card);
        const Point drawn = coach->motion().frame().cardOrigin;
        return card.get_width() > 0 && std::abs(at.x - std::round(drawn.x)) < 1 && std::abs(at.y - std::round(drawn.y)) < 1;
    }

    // The order of these members counts: the coach comes last and so goes first, while the
    // registry it holds by pointer, its model and the window still exist.
    GtkStarted started;
    Gtk::Window window;
    TourAnchors anchors;
    TourAnchorOwner owner = TourAnchors::newOwner();
    std::shared_ptr<OnboardingModel> model;
    std::unique_ptr<TourCoach> coach;
};

TEST_F(TourCoachTest, TheVeilOpensOverTheTargetAndItsRegionGoesWithTheHighlightAndTheCoach) {
    TourCoach& shown = show(make(cardState(OnboardingStep::tour)));
    // Without any frame the card is centred at the top and no veil shows.
    EXPECT_FALSE(shown.look().showsHighlight);
    EXPECT_FALSE(tourVeilRegion());
    EXPECT_EQ(shown.card().title().get_text(), "Move through your mail");

    report(TourTarget::list, Rect{{232, 52}, {400, 700}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return tourVeilRegion().has_value(); }));
    // The hole is the list grown by 6 on each side: 232 - 6 = 226, 52 - 6 = 46, 400 + 12 = 412 and
    // 700 + 12 = 712. Its right edge is 226 + 412 = 638, and the card starts 12 past that, at 650.
    // The hole's top, 46, is above the card's limit, which gives 60.
    EXPECT_EQ(tourVeilRegion()->hole, (Rect{{226, 46}, {412, 712}}));
    // Right of the list, at the hole's top but never above 60.
    EXPECT_EQ(tourVeilRegion()->card.origin, (Point{650, 60}));
    EXPECT_EQ(tourVeilRegion()->card.size.width, 340);
    // The height compared next is the widget's allocated one, which is zero until a layout has
    // run.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return shown.card().get_allocated_width() > 0; }));
    // The card's region is its measured height, padding included.
    EXPECT_EQ(tourVeilRegion()->card.size.height, shown.card().get_height() + 32);

    // From here to the coach's return on screen the loop is not run, so each of these calls has to
    // update the region before it returns.
    model->dismissHighlight();
    EXPECT_FALSE(shown.look().showsHighlight);
    EXPECT_FALSE(tourVeilRegion()) << "a dismissed highlight leaves no region";
    EXPECT_TRUE(shown.card().get_visible()) << "the card stays";

    // The dismissal holds for one step only. The read step points at the list too, so the frame
    // reported above serves it without a new report.
    model->nextTourStep();
    EXPECT_TRUE(tourVeilRegion()) << "the next step shows its own highlight";
    coach->set_visible(false);
    EXPECT_FALSE(tourVeilRegion()) << "a coach off screen leaves no region";
    coach->set_visible(true);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return tourVeilRegion().has_value(); }));
    // Destroyed while mapped and showing its veil, so the region has to be emptied by the coach's
    // going rather than by a hide before it.
    coach.reset();
    EXPECT_FALSE(tourVeilRegion());
}

TEST_F(TourCoachTest, TheCardsButtonsMoveTheTourAndBackIsUnseenOnTheFirstStep) {
    TourCoach& shown = show(make(cardState(OnboardingStep::tour)));
    TourCoachCard& card = shown.card();
    // A button at opacity 0 keeps its room in the footer, so the others do not shift, but it would
    // still take clicks; hence it must be insensitive as well.
    EXPECT_EQ(card.backButton().get_opacity(), 0);
    EXPECT_FALSE(card.backButton().get_sensitive());
    EXPECT_EQ(card.shownKeys(), (std::vector<std::string>{"J", "K"}));
    EXPECT_EQ(card.primaryTitle(), "Next");
    // The buttons reach 12 into the card's padding, so their inner padding lines their text up.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return card.title().get_width() > 0; }));
    // Both bounds are measured from the card widget's corner, inside its margin. The title lies at
    // 12 there, which puts the Back button at 0.
    graphene_rect_t title;
    graphene_rect_t back;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(card.title().gobj()), GTK_WIDGET(card.gobj()), &title));
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(card.backButton().gobj()), GTK_WIDGET(card.gobj()), &back));
    EXPECT_EQ(title.origin.x - back.origin.x, 12);
    EXPECT_EQ(title.origin.x, 12) << "16 from the surface's edge";

    // Emitting the signal runs its handlers before it returns, so the new title can be read
    // without waiting on the loop.
    g_signal_emit_by_name(card.primaryButton().button().gobj(), "clicked");
    EXPECT_EQ(card.title().get_text(), "Read a thread");
    EXPECT_EQ(card.backButton().get_opacity(), 1);
    g_signal_emit_by_name(card.backButton().button().gobj(), "clicked");
    EXPECT_EQ(card.title().get_text(), "Move through your mail");

    // A finished step shows its done text and tick in place of the keys.
    model->record(TourEvent::movedSelection);
    EXPECT_TRUE(card.doneText().get_visible());
    EXPECT_EQ(card.doneText().get_text(), "That is all there is to moving.");
    // Asks whether the hint is mapped, not whether it is visible: a label hidden through its
    // parent row keeps its own visible flag.
    EXPECT_FALSE(card.hint().get_mapped());

    g_signal_emit_by_name(card.skipButton().button().gobj(), "clicked");
    EXPECT_EQ(model->state->step, OnboardingStep::done);
}

TEST_F(TourCoachTest, ThePracticeNoteShowsOverTheWindowAndTheLastStepReadsDone) {
    OnboardingState state = cardState(OnboardingStep::tour);
    // The palette step is the last, which turns the primary button into Done. No frame is reported
    // in this test, so the card is centred: (1200 - 340) / 2 = 430.
    state.tour.current = TourStep::palette;
    TourCoach& shown = show(make(state));
    EXPECT_EQ(shown.note().get_text(), "A practice inbox of invented mail. The first three threads explain how Velmo works.");
    EXPECT_TRUE(shown.note().get_mapped());
    EXPECT_EQ(shown.card().primaryTitle(), "Done");
    EXPECT_TRUE(shown.card().paletteButton().get_visible());
    // The palette step points at nothing: centred at 60, no veil.
    EXPECT_EQ(shown.look().cardOrigin, (Point{430, 60}));
    EXPECT_FALSE(tourVeilRegion());
}

TEST_F(TourCoachTest, TheNoteUnderTheCardLeavesTheReplyCardClear) {
    OnboardingState state = cardState(OnboardingStep::tour);
    state.tour.current = TourStep::writingHelp;
    TourCoach& shown = show(make(state));
    // The reply card near the window's foot: the card goes above it, with the note under it.
    report(TourTarget::composer, Rect{{700, 560}, {480, 220}});
    // This coach follows the frame clock, so running the loop also carries the card to its place.
    // Measuring before the motion ends would compare a card on its way with the final hole.
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        return tourVeilRegion() && laidOut(shown.card()) && !shown.motion().isMoving() && shown.note().get_width() > 0;
    }));
    // The reply card reaches down to 560 + 220 = 780 in a window 800 high, which leaves no room
    // below it. Card and note both have to fit above the hole's top.
    const Rect hole = tourVeilRegion()->hole;
    graphene_rect_t note;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(shown.note().gobj()), GTK_WIDGET(coach->gobj()), &note));
    const Point card = cardPlace(shown.card());
    EXPECT_LT(card.y, hole.origin.y) << "the card is above the reply card";
    EXPECT_LE(note.origin.y + note.size.height, hole.origin.y) << "the note lies over the reply card";
    EXPECT_GT(note.origin.y, card.y) << "the note stays under the card";
}

TEST_F(TourCoachTest, ANewStepGlidesTheCardAndTheRegionTakesTheHoleAlong) {
    TourCoach& shown = showReadStep(false);
    // A copy, as the shared region is rewritten while the hole moves.
    const TourVeilRegion from = *tourVeilRegion();
    const Point cardFrom = cardPlace(shown.card());

    // The look takes its final hole at once, while the region keeps the drawn one. That is why the
    // target is read from `look()` and the way there from the region.
    model->nextTourStep();
    ASSERT_EQ(shown.look().step, TourStep::archive);
    const Rect toHole = shown.look().hole;
    ASSERT_NE(toHole, from.hole);
    EXPECT_EQ(tourVeilRegion()->hole, from.hole) << "no frame has passed yet";

    // The first time given after a change only sets the animation's start; nothing moves by it.
    // The second is 0.1 seconds into the glide.
    shown.advanceTo(10);
    shown.advanceTo(10.1);
    // The target goes from x 232 and height 700 to x 700 and height 30, so half-way the hole lies
    // further right and is lower in height, strictly between both ends.
    const Rect mid = tourVeilRegion()->hole;
    EXPECT_GT(mid.origin.x, from.hole.origin.x);
    EXPECT_LT(mid.origin.x, toHole.origin.x);
    EXPECT_LT(mid.size.height, from.hole.size.height);
    EXPECT_GT(mid.size.height, toHole.size.height);
    // The region follows `advanceTo` at once, but the card widget moves with the next allocation,
    // so the loop has to run before it is measured.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return laidOut(shown.card()); }));
    const Point cardMid = cardPlace(shown.card());
    EXPECT_NE(cardMid, cardFrom) << "the card is on its way";
    EXPECT_EQ(tourVeilRegion()->card.origin, shown.motion().frame().cardOrigin);

    // Two seconds after the start at 10, well past the glide's end, so the values must be the
    // final ones exactly.
    shown.advanceTo(12);
    EXPECT_FALSE(shown.motion().isMoving());
    EXPECT_EQ(tourVeilRegion()->hole, toHole);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return laidOut(shown.card()); }));
    EXPECT_EQ(cardPlace(shown.card()), (Point{std::round(shown.look().cardOrigin.x), std::round(shown.look().cardOrigin.y)}));
    EXPECT_FALSE(shown.leavingCard().get_visible()) << "one card moves; none is left behind";
}

TEST_F(TourCoachTest, WithReducedMotionTheNextStepsCardFadesInInPlaceAsTheLastOneFadesOut) {
    TourCoach& shown = showReadStep(true);
    const Point cardFrom = cardPlace(shown.card());

    // No time is given before the checks below: with reduced motion the hole, the texts and the
    // second card are in place as soon as the step changes.
    model->nextTourStep();
    EXPECT_EQ(tourVeilRegion()->hole, shown.look().hole) << "the hole jumps";
    TourCoachCard& leaving = shown.leavingCard();
    EXPECT_TRUE(leaving.get_visible());
    // The fading card can lie over the new one, so it must let the pointer through to the buttons
    // that count.
    EXPECT_FALSE(leaving.get_can_target());
    EXPECT_EQ(leaving.title().get_text().raw(), title(TourStep::read));
    EXPECT_EQ(shown.card().title().get_text().raw(), title(TourStep::archive));

    // The fade starts at 0 and lasts 0.15 seconds, so 0.075 is half its time. The opacity is the
    // ease-out curve's value at 0.5, not 0.5 itself, and both cards add up to 1.
    shown.advanceTo(0);
    shown.advanceTo(0.075);
    const double in = Animation::kEaseOutCurve.value(0.5);
    EXPECT_NEAR(shown.card().get_opacity(), in, 1.0 / 255);  // GTK keeps opacity in 8 bits
    EXPECT_NEAR(leaving.get_opacity(), 1 - in, 1.0 / 255);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return laidOut(shown.card()) && leaving.get_width() > 0; }));
    EXPECT_EQ(cardPlace(leaving), cardFrom) << "the last card fades where it was";
    EXPECT_EQ(cardPlace(shown.card()),
              (Point{std::round(shown.look().cardOrigin.x), std::round(shown.look().cardOrigin.y)}))
        << "the new card does not travel";

    // At its end the last card is hidden and not merely transparent, so it takes no further part
    // in layout or drawing.
    shown.advanceTo(0.15);
    EXPECT_FALSE(leaving.get_visible());
    EXPECT_EQ(shown.card().get_opacity(), 1);
}

TEST_F(TourCoachTest, TheTickFadesAndGrowsInAsTheStepIsDoneAndOnlyFadesWithReducedMotion) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        // Each pass builds a new coach on a fresh first step, so the tick starts out hidden both
        // times.
        TourCoach& shown = show(make(cardState(OnboardingStep::tour)), true, reduced);
        TourTickFrame& tick = shown.card().tickFrame();
        EXPECT_FALSE(tick.get_visible());

        // Recording the event makes the tick visible at the very start of its way in: opacity 0,
        // and scale 0.96 unless motion is reduced.
        model->record(TourEvent::movedSelection);
        EXPECT_TRUE(tick.get_visible());
        EXPECT_EQ(tick.get_opacity(), 0);
        EXPECT_EQ(tick.scale(), reduced ? 1 : 0.96);
        EXPECT_EQ(shown.card().doneText().get_opacity(), 0) << "the done text comes in with the tick";

        shown.advanceTo(1);
        shown.advanceTo(1.05);
        // Opacity and scale share one progress. At a progress of 0.5 the scale would be 0.96 +
        // 0.04 * 0.5 = 0.98; with reduced motion it stays at 1 and the opacity alone changes.
        const double way = Motion::row.animation(reduced).progress(0.05);
        EXPECT_NEAR(tick.get_opacity(), way, 1.0 / 255);
        EXPECT_DOUBLE_EQ(tick.scale(), reduced ? 1 : 0.96 + 0.04 * way);

        shown.advanceTo(3);
        EXPECT_EQ(tick.get_opacity(), 1);
        EXPECT_EQ(tick.scale(), 1);
        EXPECT_EQ(shown.card().doneText().get_opacity(), 1);
        EXPECT_FALSE(shown.card().isMoving());
        // The old coach goes before `show` runs again. Its assignment builds the new coach before
        // it destroys the one held, so two would otherwise exist at once.
        window.unset_child();
        coach.reset();
        clock.advance(std::chrono::seconds(5));
    }
}

// The coach over a real inbox model: the watchers hear its fields.
struct TourCoachWatchersTest : TriageBarFixture {
    std::shared_ptr<OnboardingModel> tourAt(TourStep step) {
        OnboardingState state = cardState(OnboardingStep::tour);
        state.tour.current = step;
        // Sleep and uptime both come from `pause`, so the wait after a finished step passes when
        // the test advances that clock, not in real time.
        onboarding = OnboardingModel::make({.main = main.executor(), .sleep = pause.sleep(), .now = pause.uptime()},
                                           std::make_shared<RecordingStorage>(),
                                           std::make_shared<TimedConnector>(pause.sleep(), false), state);
        // This coach is not put in a window, so what it hears from the inbox must not depend on
        // being mapped. The composer and palette models stay null.
        coach = std::make_unique<TourCoach>(TourCoach::Services{
            .onboarding = onboarding,
            .models = [this] { return TourCoachModels{.inbox = model}; },
            .now = [this] { return now; },
            .anchors = &anchors,
        });
        return onboarding;
    }
    void TearDown() override {
        // The coach goes first because its callbacks read the fixture, and so that it no longer
        // reacts while the pause runs out. The base fixture, which owns the loop and the inbox
        // model, is torn down last.
        coach.reset();
        // The pause after a finished step ends, so no work is left on the loop.
        pause.advance(std::chrono::seconds(1));
        onboarding.reset();
        TriageBarFixture::TearDown();
    }

    VirtualClock pause{main.context()};
    TourAnchors anchors;
    std::shared_ptr<OnboardingModel> onboarding;
    std::unique_ptr<TourCoach> coach;
};

TEST_F(TourCoachWatchersTest, ASelectionMoveFinishesTheMoveStepAndAClearedOneDoesNot) {
    // Selected before the coach exists, so this counts as the starting place and not as a move.
    select({"t2"});
    auto tour = tourAt(TourStep::move);
    // Going from t2 to nothing changes the selection without moving to a thread. The move to t3
    // afterwards must still count, though it starts from an empty selection.
    select({});
    EXPECT_EQ(tour->finishedTourStep.get(), std::nullopt);
    select({"t3"});
    EXPECT_EQ(tour->finishedTourStep.get(), TourStep::move);
}

TEST_F(TourCoachWatchersTest, AnArchiveNoticeFinishesTheArchiveStep) {
    auto tour = tourAt(TourStep::archive);
    // The notice is set directly, without archiving a thread: the notice itself is what the coach
    // listens to. It can be undone until 5 seconds after `now`, the same time the coach is given
    // as its clock.
    UndoNotice notice;
    notice.receipt = ThreadActionReceipt{.id = "r1", .action = ThreadAction::archive(), .undoableUntil = now + std::chrono::seconds(5)};
    model->triageModel.undoNotice.set(notice);
    EXPECT_EQ(tour->finishedTourStep.get(), TourStep::archive);
}

// Each step's key works from where the step before left the window: after a space is shown no
// thread is selected for S, and R answers only an open thread.
TEST_F(TourCoachWatchersTest, TheSnoozeAndReplyStepsFindAThreadForTheirKeys) {
    select({});
    // Stated as a precondition, or the later check that no thread opened could fail for a reason
    // outside the tour.
    ASSERT_EQ(model->openThread.get(), std::nullopt);
    auto tour = tourAt(TourStep::snooze);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->selectedRow.get().has_value(); }));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t0"));
    EXPECT_EQ(model->openThread.get(), std::nullopt) << "S acts on the selection; nothing needs to open";

    // The snooze step's coach still watches the inbox, so it goes before the selection is cleared
    // for the reply step.
    coach.reset();
    select({});
    tour = tourAt(TourStep::reply);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->openThread.get().has_value(); }));
    EXPECT_EQ(model->openThread.get()->id.threadID, "t0");
}

// The hint's lines and each key cap's frame in the hint's own coordinates, once laid out.
struct ShownKeyLine {
    int width = 0;        // the hint's
    int lineWidth = 0;    // the row the hint and its caps share
    std::vector<PangoRectangle> lines{};  // logical, in pixels
    std::vector<graphene_rect_t> caps{};
};

// Measures the hint in two passes: Pango gives the wrapped lines, then a walk through the hint's
// row gives the key caps. Both must come after a layout, as before it the widths are zero.
ShownKeyLine shownKeyLine(TourCoachCard& card) {
    ShownKeyLine shown;
    Gtk::Label& hint = card.hint();
    shown.width = hint.get_width();
    shown.lineWidth = hint.get_parent()->get_width();
    PangoLayoutIter* iter = pango_layout_get_iter(hint.get_layout()->gobj());
    // An iterator starts on a first line even for an empty text, so the body runs before the first
    // test for a next one.
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        pango_extents_to_pixels(&logical, nullptr);
        shown.lines.push_back(logical);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // The caps are the key hints in the hint's row, in order.
    std::vector<Gtk::Widget*> pending{hint.get_parent()};
    // Takes the front widget and puts its children in its place, so the walk is depth first and
    // the caps come out in reading order however deeply they are nested. Adding children at the
    // back would put nested caps after later siblings.
    while (!pending.empty()) {
        Gtk::Widget* widget = pending.front();
        pending.erase(pending.begin());
        if (dynamic_cast<KeyHint*>(widget) != nullptr) {
            graphene_rect_t bounds;
            EXPECT_TRUE(gtk_widget_compute_bounds(widget->gobj(), GTK_WIDGET(hint.gobj()), &bounds));
            shown.caps.push_back(bounds);
            // A cap is not searched further; its bounds already cover what it holds.
            continue;
        }
        std::vector<Gtk::Widget*> children;
        for (Gtk::Widget* child = widget->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
            children.push_back(child);
        }
        pending.insert(pending.begin(), children.begin(), children.end());
    }
    return shown;
}

// Between the hint's last word and a cap, and between caps.
constexpr double kKeyCapSpacing = 4;

TEST(TourCoachCard, TheHintWrapsAtTheCardsWidthAndItsKeyCapsFollowItsLastWord) {
    GtkStarted started;
    struct Case {
        const char* name;
        TourCardLook look;
    };
    const auto stepLook = [](TourStep step) { return TourCardLook::of(step, false, true, true, false); };
    TourCardLook longKey = stepLook(TourStep::replyField);
    // Real steps have short keys. These are long enough that the caps cannot all share one line,
    // which exercises the branch for a cap on a new line.
    longKey.keys = {"Ctrl+Enter", "Ctrl+Shift+Enter", "Ctrl+Alt+Shift+Enter"};
    const Case cases[] = {
        {"one line, two caps", stepLook(TourStep::move)},
        {"two lines, the cap after the last word", stepLook(TourStep::snooze)},
        {"no caps", stepLook(TourStep::writingHelp)},
        {"caps that run on past the line", longKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gtk::Window window;
        // The actions are left empty, as no button is pressed here.
        TourCoachCard card({});
        card.show(c.look);
        // As the coach lays it out: 340 wide.
        window.set_default_size(int(TourCoachMetrics::cardWidth), 400);
        window.set_child(card);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return card.hint().get_width() > 0; }));
        const ShownKeyLine shown = shownKeyLine(card);
        // The hint has the whole row to wrap in, and fills it before it wraps.
        EXPECT_EQ(shown.width, shown.lineWidth);
        EXPECT_EQ(shown.lineWidth, int(TourCoachMetrics::cardWidth) - 2 * 16) << "the row is the card's text width";
        ASSERT_FALSE(shown.lines.empty());
        // With a row of 340 - 32 = 308, the first of several lines must be wider than 308 * 3 / 4
        // = 231. A label that wrapped at some narrower width of its own would fall short of that.
        if (shown.lines.size() > 1) EXPECT_GT(shown.lines.front().width, shown.width * 3 / 4);
        // Stops the case on a mismatch, since the loop below walks the caps found and would pass
        // over a missing one.
        ASSERT_EQ(shown.caps.size(), c.look.keys.size());
        // Each cap comes after the text (or the cap) before it, on its line, 4 apart, or at the
        // start of a line of its own under it where that line has no room; never past the row.
        double x = shown.lines.back().x + shown.lines.back().width;
        double lineTop = shown.lines.back().y;
        double lineBottom = lineTop + shown.lines.back().height;
        // `x` is the right edge of whatever came last, and `lineTop` and `lineBottom` bound the
        // line it is on; they start from the hint's last line.
        for (const graphene_rect_t& cap : shown.caps) {
            const double middle = cap.origin.y + cap.size.height / 2;
            // With the text ending at 280, a cap 24 wide gives 280 + 4 + 24 = 308 and stays on the
            // line; one 30 wide gives 314 and must start the next. The half pixel allows for
            // rounded text widths.
            if (x + kKeyCapSpacing + cap.size.width <= shown.lineWidth + 0.5) {
                EXPECT_NEAR(cap.origin.x, x + kKeyCapSpacing, 1);
                EXPECT_GE(middle, lineTop);
                EXPECT_LE(middle, lineBottom);
            } else {
                EXPECT_EQ(cap.origin.x, 0) << "a cap without room goes on to the next line";
                EXPECT_GE(cap.origin.y, lineBottom);
                // The line's bounds move on only here, as caps that stay on a line are held
                // against the same ones.
                lineTop = cap.origin.y;
                lineBottom = cap.origin.y + cap.size.height;
            }
            EXPECT_LE(cap.origin.x + cap.size.width, shown.lineWidth);
            x = cap.origin.x + cap.size.width;
        }
        window.unset_child();
        window.destroy();
    }
}

TEST(TourCoachCard, IsOneGroupNamedTourWithAHeadingAndBackIsUnheardWithoutAnEarlierStep) {
    // The checks are folded into one result, as that is all the function hands back. After a first
    // mismatch the rest are skipped.
    expectInAccessibleProcess([] {
        TourCoachCard card({});
        card.show(TourCardLook::of(TourStep::move, false, true, false, false));
        auto* group = GTK_ACCESSIBLE(card.gobj());
        bool held = gtk_accessible_get_accessible_role(group) == GTK_ACCESSIBLE_ROLE_GROUP;
        // GTK's check returns null when the value matches and a text with the actual value when it
        // does not, so null means success here and below.
        held = held && gtk_test_accessible_check_property(group, GTK_ACCESSIBLE_PROPERTY_LABEL, "Tour") == nullptr;
        held = held && gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(card.title().gobj())) == GTK_ACCESSIBLE_ROLE_HEADING;
        held = held && gtk_test_accessible_check_state(GTK_ACCESSIBLE(card.backButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, TRUE) == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.skipButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Escape") == nullptr;
        // The buttons whose faces hold key caps are named by their words; Next names the tip it
        // moves to, told apart from the thread toolbar's Next.
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.skipButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Skip tour") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.primaryButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Next tip") == nullptr;
        // The same card is shown again on purpose: names set for the first step have to be
        // replaced, from "Next tip" to "Done", not just set once.
        card.show(TourCardLook::of(TourStep::palette, false, true, true, true));
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.primaryButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Done") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.paletteButton().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Open the command palette") == nullptr;
        // On the first step Back was hidden from assistive technologies, so this also checks that
        // the state is taken back once there is an earlier step.
        card.show(TourCardLook::of(TourStep::read, false, true, true, false));
        held = held && gtk_test_accessible_check_state(GTK_ACCESSIBLE(card.backButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, FALSE) == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
