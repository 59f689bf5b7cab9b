/*
 * Checks the onboarding model from outside, by sending keys and tour events and then reading its
 * phase, state and observable fields. A test builds its model with the fixture from a state
 * already at the step it needs. Two shared records carry much of the checking: storage->saved, the
 * states written so far, and announced, the lines spoken. Tour pauses run on the fixture's clock,
 * so a test moves time itself and can stop a millisecond before a pause ends.
 */
#include "ui/onboarding/onboarding_model.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/onboarding/onboarding_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using SpecialKey = InboxKey::Special;

InboxKey typedKey(const char* character) { return InboxKey::character(character); }
InboxKey specialKey(SpecialKey key) { return InboxKey::special(key); }

OnboardingState tourAt(TourStep step) {
    OnboardingState state(OnboardingStep::tour, kAnswers);
    state.tour.current = step;
    return state;
}

TEST_F(OnboardingModelTest, AtTheIntroMSwitchesTheSoundAndEveryOtherKeySkipsTheFilm) {
    using enum InboxKey::Special;
    const struct {
        const char* name;
        std::optional<InboxKey> key;
    } skipping[] = {
        {"no usable key", std::nullopt},
        {"return", specialKey(return_)},
        {"space bar", typedKey(" ")},
        {"escape", specialKey(escape)},
        {"another letter", typedKey("a")},
        {"a digit", typedKey("1")},
    };
    for (const auto& c : skipping) {
        SCOPED_TRACE(c.name);
        // The cases share one storage, so it is emptied here; otherwise the count below would
        // include the saves of earlier keys.
        storage->saved.clear();
        const auto model = make(OnboardingState{});
        model->handleFilmKey(c.key);
        EXPECT_EQ(model->phase(), OnboardingModel::Phase::card(OnboardingStep::welcome));
        ASSERT_EQ(storage->saved.size(), 1u);
        EXPECT_EQ(storage->saved.back(), *model->state);
        EXPECT_THAT(announced, IsEmpty());
    }

    storage->saved.clear();
    const auto model = make(OnboardingState{});
    model->handleFilmKey(typedKey("m"));
    EXPECT_EQ(model->state->step, OnboardingStep::intro);
    // The sound is on in a default state, so the first M turns it off and the second turns it on
    // again. The step stays at the intro, since M is the one key that doesn't end the film.
    EXPECT_FALSE(model->state->isSoundOn);
    ASSERT_EQ(storage->saved.size(), 1u);
    EXPECT_FALSE(storage->saved.back().isSoundOn);
    model->handleFilmKey(typedKey("m"));
    EXPECT_TRUE(storage->saved.back().isSoundOn);
}

TEST_F(OnboardingModelTest, AReplayReturnsToItsCardSavingNothingButTheSound) {
    const OnboardingState atStructure = cardState(OnboardingStep::structure);
    const auto model = make(atStructure);
    model->replayFilm();
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::film());
    EXPECT_TRUE(*model->isReplaying);
    // filmRun counts the replays started: the first takes it to 1, and a second call while the
    // film shows leaves it there.
    EXPECT_EQ(*model->filmRun, 1);
    model->replayFilm();  // already at the intro
    EXPECT_EQ(*model->filmRun, 1);

    model->handleFilmKey(typedKey("m"));
    EXPECT_FALSE(model->state->isSoundOn);
    model->filmFinished();

    OnboardingState expected = atStructure;
    expected.isSoundOn = false;
    EXPECT_EQ(*model->state, expected);
    EXPECT_FALSE(*model->isReplaying);
    EXPECT_EQ(model->returnState(), std::nullopt);
    // The one save comes from the sound, and holds the structure step, not the intro the replay
    // was showing. Neither starting nor ending the replay adds a save.
    EXPECT_THAT(storage->saved, ElementsAre(expected));
}

TEST_F(OnboardingModelTest, ACompletedOnboardingShowsItsFilmAgainAndGoesBackToSleep) {
    using enum InboxKey::Special;
    OnboardingState finished = cardState(OnboardingStep::done);
    // A completed onboarding has no card to return to, so the end of the replay leads to the
    // inactive phase. Nothing is saved on the way because the sound wasn't touched.
    finished.complete();
    const auto model = make(finished);
    model->replayFilm();
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::film());
    model->handleFilmKey(specialKey(return_));
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::inactive());
    EXPECT_EQ(*model->state, finished);
    EXPECT_THAT(storage->saved, IsEmpty());
}

TEST_F(OnboardingModelTest, TheCardsUseTheirKeys) {
    using Q = OnboardingQuestion;
    using enum InboxKey::Special;
    const OnboardingStep purposes = OnboardingStep::question(Q::purposes);
    const OnboardingStep addresses = OnboardingStep::question(Q::addresses);
    const OnboardingStep habit = OnboardingStep::question(Q::habit);
    const OnboardingStep categories = OnboardingStep::question(Q::categories);
    const OnboardingStep images = OnboardingStep::choice(OnboardingChoice::images);
    // Without this answer Return takes the skip path, with it the continue path. Both lead from
    // addresses to habit, so the first case also checks that the answer is still unset.
    OnboardingAnswers withoutAddresses = kAnswers;
    withoutAddresses.addresses.reset();
    // For cases where the returned value and the step say enough; it checks nothing further
    // itself.
    const auto noChange = [](const OnboardingModel&) {};
    // One key is sent to a new model in each case, so no case depends on the one before it.
    const struct {
        const char* name;
        OnboardingState state;
        InboxKey key;
        // command is passed on as Ctrl being held, and used is what handleKey must return. A used
        // key needn't change anything: 8 on the seven options and Escape on the welcome card both
        // return true with the step unchanged.
        bool command, used;
        OnboardingStep step;  // where the model is afterwards
        std::function<void(const OnboardingModel&)> check;
    } cases[] = {
        {"return skips an unanswered question", cardState(addresses, withoutAddresses), specialKey(return_),
         false, true, habit,
         [](const OnboardingModel& m) { EXPECT_FALSE(m.state->answers.addresses.has_value()); }},
        {"return moves on from an answered one", cardState(addresses), specialKey(return_), false, true,
         habit, noChange},
        {"digit 0 is no option", cardState(habit, {}), typedKey("0"), false, false, habit,
         [](const OnboardingModel& m) { EXPECT_FALSE(m.state->answers.habit.has_value()); }},
        {"a digit picks its option", cardState(habit, {}), typedKey("2"), false, true, habit,
         [](const OnboardingModel& m) { EXPECT_EQ(m.state->answers.habit, InboxHabit::searchEverything); }},
        {"8 on the seven options is used and changes nothing", cardState(categories), typedKey("8"), false, true,
         categories, [](const OnboardingModel& m) { EXPECT_EQ(m.state->answers, kAnswers); }},
        {"a digit off a question", cardState(OnboardingStep::welcome), typedKey("1"), false, false,
         OnboardingStep::welcome, noChange},
        {"escape goes back", cardState(purposes), specialKey(escape), false, true,
         OnboardingStep::account, noChange},
        {"escape where there is no way back", cardState(OnboardingStep::welcome), specialKey(escape), false, true, OnboardingStep::welcome, noChange},
        {"up off the structure card", cardState(purposes), specialKey(up), false, false, purposes,
         noChange},
        {"tab", cardState(purposes), specialKey(tab), false, false, purposes, noChange},
        {"left", cardState(purposes), specialKey(left), false, false, purposes, noChange},
        {"delete off the structure card", cardState(purposes), specialKey(delete_), false, false,
         purposes, noChange},
        {"another letter", cardState(purposes), typedKey("x"), false, false, purposes, noChange},
        {"the space bar flips a choice", cardState(images), typedKey(" "), false, true, images,
         [](const OnboardingModel& m) { EXPECT_EQ(m.state->answers.loadsImages, true); }},
        {"the space bar on a question", cardState(purposes), typedKey(" "), false, false, purposes, noChange},
        {"s with sign-in skips to practice mail", cardState(OnboardingStep::account), typedKey("s"), false, true,
         purposes, [](const OnboardingModel& m) { EXPECT_EQ(m.state->account, AccountOutcome::practice); }},
        {"s with an account connected", connectedAtTheAccountCard(), typedKey("s"), false, false,
         OnboardingStep::account,
         [](const OnboardingModel& m) { EXPECT_EQ(m.state->account, AccountOutcome::connected); }},
        {"s off the account card", cardState(purposes), typedKey("s"), false, false, purposes, noChange},
        {"ctrl and return on a card", cardState(addresses), specialKey(return_), true, false, addresses,
         noChange},
        {"ctrl and the space bar on a choice", cardState(images), typedKey(" "), true, false, images,
         [](const OnboardingModel& m) { EXPECT_FALSE(m.state->answers.loadsImages.has_value()); }},
        {"ctrl and a digit", cardState(habit, {}), typedKey("1"), true, false, habit,
         [](const OnboardingModel& m) { EXPECT_FALSE(m.state->answers.habit.has_value()); }},
        {"return on done completes", cardState(OnboardingStep::done), specialKey(return_), false, true,
         OnboardingStep::done, [](const OnboardingModel& m) { EXPECT_TRUE(m.state->isComplete); }},
        {"ctrl and return on done complete too", cardState(OnboardingStep::done), specialKey(return_), true, true, OnboardingStep::done, [](const OnboardingModel& m) { EXPECT_FALSE(*m.isActive); }},
        {"another key on done", cardState(OnboardingStep::done), typedKey("n"), false, false,
         OnboardingStep::done, [](const OnboardingModel& m) { EXPECT_FALSE(m.state->isComplete); }},
        {"return during the film", cardState(OnboardingStep::intro), specialKey(return_), false, false,
         OnboardingStep::intro, noChange},
        {"return in the tour", cardState(OnboardingStep::tour), specialKey(return_), false, false,
         OnboardingStep::tour, noChange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = make(c.state);
        // Shift is off throughout, as it matters only for Up and Down on the structure card.
        EXPECT_EQ(model->handleKey(c.key, false, c.command), c.used);
        EXPECT_EQ(model->state->step, c.step);
        c.check(*model);
    }
}

TEST_F(OnboardingModelTest, SOnTheAccountCardNeedsASignInThatIsPossibleAndNotRunning) {
    const auto practiceOnly = make(cardState(OnboardingStep::account), std::nullopt, false);
    EXPECT_FALSE(practiceOnly->handleKey(typedKey("s"), false, false));
    EXPECT_EQ(practiceOnly->state->account, AccountOutcome::none);

    // S is refused during a sign-in, and the phase must still be connecting afterwards.
    const auto connecting = signingIn(OnboardingStep::account);
    EXPECT_FALSE(connecting->handleKey(typedKey("s"), false, false));
    EXPECT_EQ(*connecting->accountPhase, OnboardingModel::AccountPhase::connecting());
    clock.advance(TimedConnector::kSignInTime);

    // An inactive model shows no card, so handleKey returns false before it reaches the account
    // card's own tests.
    const auto inactive = make(cardState(OnboardingStep::account), false);
    EXPECT_FALSE(inactive->handleKey(typedKey("s"), false, false));
    EXPECT_EQ(inactive->state->account, AccountOutcome::none);
}

TEST_F(OnboardingModelTest, TheStructureCardsKeysWorkOnItsRows) {
    using enum InboxKey::Special;
    const auto model = make(cardState(OnboardingStep::structure));
    const std::vector<PlannedSpace> rows = model->structureRows();
    // The checks below use the second row as a space that can move to the front, so the plan must
    // hold at least two.
    ASSERT_GE(model->plan().spaces.size(), 2u);
    // Each press also expects the key to be used; keys that must be refused call handleKey
    // directly further down.
    const auto press = [&model](InboxKey key, bool shift = false) {
        EXPECT_TRUE(model->handleKey(key, shift, false));
    };

    // The card opens with its first row focused, so Down reaches rows[1]. With no focus, moveFocus
    // would have stopped at rows[0].
    press(specialKey(down));
    EXPECT_EQ(*model->focusedSpace, rows[1].id);
    EXPECT_TRUE(*model->showsSpaceFocus);
    // With Shift, Up moves the space itself: the second row becomes the first and keeps the focus,
    // so the keys below still act on it.
    press(specialKey(up), true);
    EXPECT_EQ(model->plan().spaces.front().id, rows[1].id);

    // The row starts ticked. Space unticks it, a second Space ticks it again, and Delete unticks
    // it through the same toggleTick, which is why all three are announced.
    press(typedKey(" "));
    EXPECT_FALSE(model->plan().isTicked(rows[1].id));
    press(typedKey(" "));
    press(specialKey(delete_));
    EXPECT_FALSE(model->plan().isTicked(rows[1].id));
    EXPECT_THAT(announced, ElementsAre(rows[1].name + ", not ticked", rows[1].name + ", ticked",
                                       rows[1].name + ", not ticked"));

    press(typedKey("r"));
    EXPECT_EQ(*model->renamingSpace, rows[1].id);
    model->renameText.set("Day job");
    // With a rename open, Return commits the name and stays on the card instead of moving on.
    press(specialKey(return_));
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_EQ(model->plan().spaces.front().name, "Day job");
    EXPECT_EQ(model->state->step, OnboardingStep::structure);

    press(typedKey("n"));
    const std::string added = model->plan().spaces.back().id;
    EXPECT_EQ(*model->renamingSpace, added);
    // Escape ends only the rename. The added space stays in the plan, as the last check of this
    // test shows.
    press(specialKey(escape));
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_EQ(model->state->step, OnboardingStep::structure);

    EXPECT_FALSE(model->handleKey(typedKey("x"), false, false));
    // With Ctrl held, N is refused before the card sees it, so the last space is still the one
    // added above.
    EXPECT_FALSE(model->handleKey(typedKey("n"), false, true));
    EXPECT_EQ(model->plan().spaces.back().id, added);
}

TEST_F(OnboardingModelTest, AFinishedTourStepShowsAsDoneForAPauseAndThenTheNextStep) {
    const auto model = make(tourAt(TourStep::move));
    EXPECT_TRUE(model->showsTourHighlight());
    // Recording the current step's own event completes and saves it at once, but the step stays on
    // show, without its highlight, until the pause is over.
    model->record(TourEvent::movedSelection);
    EXPECT_EQ(*model->finishedTourStep, TourStep::move);
    EXPECT_EQ(model->shownTourStep(), TourStep::move);
    EXPECT_FALSE(model->showsTourHighlight());
    EXPECT_TRUE(storage->saved.back().tour.completed.contains(TourStep::move));

    // The two advances pin the end of the pause to the millisecond: at kTourPause - 1ms the step
    // is still move, and 1 ms later it is read.
    clock.advance(OnboardingModel::kTourPause - 1ms);
    EXPECT_EQ(model->state->tour.current, TourStep::move);
    clock.advance(1ms);
    EXPECT_EQ(model->state->tour.current, TourStep::read);
    EXPECT_EQ(*model->finishedTourStep, std::nullopt);
    EXPECT_TRUE(model->showsTourHighlight());
    EXPECT_EQ(storage->saved.back(), *model->state);
    EXPECT_THAT(announced, ElementsAre(std::string(doneLine(TourStep::move)), std::string(title(TourStep::read))));
}

TEST_F(OnboardingModelTest, AnEventOfAnotherStepIsRecordedWithoutAPause) {
    const auto model = make(tourAt(TourStep::move));
    // Opening a thread belongs to the read step, while move is current. The event is sent twice to
    // show that a repeat starts no pause either.
    model->record(TourEvent::openedThread);
    model->record(TourEvent::openedThread);
    EXPECT_TRUE(model->state->tour.completed.contains(TourStep::read));
    EXPECT_EQ(*model->finishedTourStep, std::nullopt);
    // No sleeper on the clock means that no pause was started.
    EXPECT_EQ(clock.sleeperCount(), 0u);
    EXPECT_THAT(announced, IsEmpty());

    // The step already done is passed over once the current one is.
    model->record(TourEvent::movedSelection);
    clock.advance(OnboardingModel::kTourPause);
    EXPECT_EQ(model->state->tour.current, TourStep::archive);
}

TEST_F(OnboardingModelTest, MovingTheTourDuringAPauseCancelsIt) {
    const auto model = make(tourAt(TourStep::move));
    model->record(TourEvent::movedSelection);
    // Still inside the pause, so the call below has a pending move to cancel.
    clock.advance(500ms);
    model->nextTourStep();
    EXPECT_EQ(model->state->tour.current, TourStep::read);
    EXPECT_EQ(*model->finishedTourStep, std::nullopt);
    // If the cancelled pause still had an effect, it would show as time passes; the tour must stay
    // at read.
    clock.advance(1s);
    EXPECT_EQ(model->state->tour.current, TourStep::read);

    model->previousTourStep();
    EXPECT_EQ(model->state->tour.current, TourStep::move);
    EXPECT_THAT(announced, ElementsAre(std::string(doneLine(TourStep::move)), std::string(title(TourStep::read)),
                                       std::string(title(TourStep::move))));
}

TEST_F(OnboardingModelTest, TheLastTourStepLeadsToDone) {
    const auto paused = make(tourAt(TourStep::palette));
    paused->record(TourEvent::openedPalette);
    EXPECT_EQ(paused->state->step, OnboardingStep::tour);
    clock.advance(OnboardingModel::kTourPause);
    EXPECT_EQ(paused->phase(), OnboardingModel::Phase::done());
    EXPECT_EQ(storage->saved.back().step, OnboardingStep::done);

    // Opened by the last step, the palette stays the user's until they close it.
    const auto open = make(tourAt(TourStep::palette));
    open->setPaletteOpen(true);
    open->record(TourEvent::openedPalette);
    // Three pauses' worth of time isn't enough while the palette is open; closing it is what lets
    // the tour end.
    clock.advance(OnboardingModel::kTourPause * 3);
    EXPECT_EQ(open->state->step, OnboardingStep::tour);
    EXPECT_EQ(open->shownTourStep(), TourStep::palette);
    open->setPaletteOpen(false);
    EXPECT_EQ(open->phase(), OnboardingModel::Phase::done());
    // A palette open at an earlier step holds nothing.
    const auto earlier = make(tourAt(TourStep::move));
    earlier->setPaletteOpen(true);
    earlier->record(TourEvent::movedSelection);
    clock.advance(OnboardingModel::kTourPause);
    EXPECT_EQ(earlier->state->tour.current, TourStep::read);

    const auto skipped = make(tourAt(TourStep::palette));
    skipped->nextTourStep();
    EXPECT_EQ(skipped->phase(), OnboardingModel::Phase::done());

    const auto ended = make(tourAt(TourStep::read));
    ended->endTour();
    EXPECT_EQ(ended->phase(), OnboardingModel::Phase::done());
    // Ending the tour early leads to the done card but doesn't complete the onboarding; Return on
    // that card does.
    EXPECT_FALSE(ended->state->isComplete);
}

TEST_F(OnboardingModelTest, ADismissedHighlightStaysHiddenForItsStepOnly) {
    const auto model = make(tourAt(TourStep::move));
    model->dismissHighlight();
    EXPECT_EQ(*model->dismissedHighlight, TourStep::move);
    EXPECT_FALSE(model->showsTourHighlight());
    EXPECT_EQ(model->shownTourStep(), TourStep::move);
    model->nextTourStep();
    // The dismissal is cleared by moving on, so the next step shows its highlight again.
    EXPECT_TRUE(model->showsTourHighlight());
    EXPECT_EQ(*model->dismissedHighlight, std::nullopt);
}

TEST_F(OnboardingModelTest, TheToursHooksDoNothingOffTheTour) {
    const OnboardingState atStructure = cardState(OnboardingStep::structure);
    // All five hooks are called at the structure card, where state, saves and announcements must
    // stay as they were.
    const auto model = make(atStructure);
    model->record(TourEvent::movedSelection);
    model->nextTourStep();
    model->previousTourStep();
    model->dismissHighlight();
    model->endTour();
    EXPECT_EQ(*model->state, atStructure);
    EXPECT_FALSE(model->showsTourHighlight());
    EXPECT_EQ(*model->dismissedHighlight, std::nullopt);
    EXPECT_THAT(storage->saved, IsEmpty());
    EXPECT_THAT(announced, IsEmpty());
}

}  // namespace
}  // namespace velmo
