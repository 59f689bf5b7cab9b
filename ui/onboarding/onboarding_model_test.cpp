/*
 * Drives the onboarding model through its public actions and checks the steps, button texts, saved
 * states and announcements that follow. A test builds a model for a given state, calls actions on
 * it, and then runs queued work with main.runUntilIdle or moves time with clock.advance before it
 * looks at the results. Sign-in and plan staging finish on that hand-moved clock, so the delays
 * are exact and nothing sleeps. The storage, the announced list and the connector belong to the
 * fixture and outlive a single model, so a loop that builds several models must clear announced
 * itself.
 */
#include "ui/onboarding/onboarding_model.hpp"

#include <chrono>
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

TEST_F(OnboardingModelTest, StartsWhereTheStoredStateStandsWithoutSavingOrAnnouncing) {
    const auto fresh = make();
    EXPECT_EQ(fresh->phase(), OnboardingModel::Phase::film());
    EXPECT_TRUE(*fresh->isActive);
    EXPECT_EQ(*fresh->state, OnboardingState{});

    // Nothing is stored here either, so it is the second argument alone that turns the film phase
    // into the inactive one.
    EXPECT_EQ(make(std::nullopt, false)->phase(), OnboardingModel::Phase::inactive());

    // With no state passed to make, the model takes up what storage holds, here a run that had
    // reached the account card.
    storage->stored = cardState(OnboardingStep::account);
    const auto resumed = make();
    EXPECT_EQ(resumed->phase(), OnboardingModel::Phase::card(OnboardingStep::account));
    EXPECT_EQ(*resumed->accountPhase, OnboardingModel::AccountPhase::idle());

    // complete() is what makes the difference: the same card without it is still an active one,
    // with its own button in the table of the next test.
    OnboardingState finished = cardState(OnboardingStep::done);
    finished.complete();
    storage->stored = finished;
    EXPECT_EQ(make()->phase(), OnboardingModel::Phase::inactive());

    // A model that starts on the structure card must focus the first space itself, since no step
    // change happens that could do it.
    const auto atStructure = make(cardState(OnboardingStep::structure));
    EXPECT_EQ(*atStructure->focusedSpace, atStructure->plan().spaces.front().id);

    // All five models above share this storage and this list, so one check at the end covers them
    // together.
    EXPECT_THAT(storage->saved, IsEmpty());
    EXPECT_THAT(announced, IsEmpty());
}

// The title and the three flags follow from the step, its answers, whether sign-in is possible and
// the account phase. A question offers either continue or skip, not both. On the account card skip
// appears only where sign-in is possible and neither running nor done. While connecting, all three
// flags are false.
TEST_F(OnboardingModelTest, OffersEachStepsButtons) {
    using AccountPhase = OnboardingModel::AccountPhase;
    const OnboardingStep firstQuestion = OnboardingStep::question(OnboardingQuestion::purposes);
    // An empty second argument to cardState gives a state without answers; left out, the state
    // carries kAnswers. The tick rows cover the three wordings of the structure button: none,
    // singular and plural.
    const struct {
        const char* name;
        OnboardingState state;
        bool canSignIn;
        AccountPhase accountPhase;
        std::string title;
        bool canContinue, canSkip, canGoBack;
    } cases[] = {
        {"welcome", cardState(OnboardingStep::welcome), true, AccountPhase::idle(), "Next", true, false, false},
        {"unanswered question", cardState(firstQuestion, {}), true, AccountPhase::idle(), "Next", false, true, true},
        {"answered question", cardState(firstQuestion), true, AccountPhase::idle(), "Next", true, false, true},
        {"choice", cardState(OnboardingStep::choice(OnboardingChoice::images)), true, AccountPhase::idle(), "Next", true,
         false, true},
        {"account with practice mail", cardState(OnboardingStep::account), false, AccountPhase::idle(), "Next", true, false,
         true},
        {"account with sign-in", cardState(OnboardingStep::account), true, AccountPhase::idle(), "Sign in with Google", true,
         true, true},
        {"account connecting", cardState(OnboardingStep::account), true, AccountPhase::connecting(), "Waiting for Google",
         false, false, false},
        {"account failed", cardState(OnboardingStep::account), true, AccountPhase::failed("No", 1), "Try again", true, true,
         true},
        {"account offline", cardState(OnboardingStep::account), true, AccountPhase::offline(), "Try again", true, true, true},
        {"account cancelled", cardState(OnboardingStep::account), true, AccountPhase::cancelled(), "Sign in with Google", true,
         true, true},
        {"account connected", connectedAtTheAccountCard(), true, AccountPhase::connected("ann@example.com"), "Next",
         true, false, true},
        {"structure without ticks", structureWithTicks(0), true, AccountPhase::idle(), "Continue without spaces", true,
         false, true},
        {"structure with one tick", structureWithTicks(1), true, AccountPhase::idle(), "Use 1 space", true, false,
         true},
        {"structure with twelve ticks", structureWithTicks(12), true, AccountPhase::idle(), "Use 12 spaces", true,
         false, true},
        {"done", cardState(OnboardingStep::done), true, AccountPhase::idle(), "Open inbox", true, false, false},
        {"intro", cardState(OnboardingStep::intro), true, AccountPhase::idle(), "", true, false, false},
        {"tour", cardState(OnboardingStep::tour), true, AccountPhase::idle(), "", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = make(c.state, std::nullopt, c.canSignIn);
        // The phase is set by hand after construction, so a row such as "account failed" needs no
        // sign-in to run first.
        model->accountPhase.set(c.accountPhase);
        EXPECT_EQ(model->primaryTitle(), c.title);
        EXPECT_EQ(model->canContinue(), c.canContinue);
        EXPECT_EQ(model->canSkip(), c.canSkip);
        EXPECT_EQ(model->canGoBack(), c.canGoBack);
    }
}

// The two buttons exclude each other: primaryAction does nothing on an unanswered question, and
// skip does nothing on an answered one. The refused calls also announce nothing, which is why the
// list at the end holds just the two real moves.
TEST_F(OnboardingModelTest, AQuestionMovesOnOnlyWhenAnsweredAndSkipOnlyWhenNot) {
    const OnboardingStep purposes = OnboardingStep::question(OnboardingQuestion::purposes);
    const OnboardingStep addresses = OnboardingStep::question(OnboardingQuestion::addresses);
    const auto model = make(cardState(purposes, {}));
    model->primaryAction();
    EXPECT_EQ(model->state->step, purposes);

    // Options are counted from zero, and one chosen option is enough to make the question
    // answered.
    model->chooseOption(0);
    model->skip();
    EXPECT_EQ(model->state->step, purposes);
    model->primaryAction();
    EXPECT_EQ(model->state->step, addresses);

    model->skip();
    EXPECT_EQ(model->state->step, OnboardingStep::question(OnboardingQuestion::habit));
    EXPECT_THAT(announced, ElementsAre("How many addresses do you read?", "What do you do with your inbox today?"));
}

// The welcome card has no card before it, so goBack leaves the step alone and adds no
// announcement; the single entry comes from the move forward.
TEST_F(OnboardingModelTest, TheWelcomeCardLeadsToTheAccountCardAndCannotGoBack) {
    const auto model = make(cardState(OnboardingStep::welcome));
    model->goBack();
    EXPECT_EQ(model->state->step, OnboardingStep::welcome);
    model->primaryAction();
    EXPECT_EQ(model->state->step, OnboardingStep::account);
    EXPECT_THAT(announced, ElementsAre("Add your first account"));
}

// Both rows cross from one kind of card to another: from a question to the account card, and from
// the structure card to the last choice. The answers must come through unchanged.
TEST_F(OnboardingModelTest, GoingBackShowsTheCardBeforeAndKeepsTheAnswers) {
    const struct {
        const char* name;
        OnboardingStep from, to;
        std::vector<std::string> announced;
    } cases[] = {
        {"first question", OnboardingStep::question(OnboardingQuestion::purposes), OnboardingStep::account,
         {"Add your first account"}},
        {"structure", OnboardingStep::structure, OnboardingStep::choice(OnboardingChoice::writingHelp),
         {"Writing help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        const auto model = make(cardState(c.from));
        // Opened first so that the check below can tell whether going back folds the extra options
        // away again.
        model->toggleShowsMore();
        model->goBack();
        EXPECT_EQ(model->state->step, c.to);
        EXPECT_EQ(model->state->answers, kAnswers);
        EXPECT_FALSE(*model->showsMore);
        EXPECT_EQ(announced, c.announced);
    }
}

// An open rename takes the back action for itself. The typed text is dropped, the rename ends, and
// the step changes only on a goBack made with no rename open.
TEST_F(OnboardingModelTest, GoingBackDuringARenameOnlyEndsTheRename) {
    const auto model = make(cardState(OnboardingStep::structure));
    const std::string first = model->plan().spaces.front().id;
    model->renamingSpace.set(first);
    model->renameText.set("Day job");
    model->goBack();
    EXPECT_EQ(model->state->step, OnboardingStep::structure);
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_NE(model->plan().spaces.front().name, "Day job");
}

// While a rename is open, the main button commits it and stays on the card, so a second press is
// needed to leave. Someone who presses it to confirm a name therefore isn't carried off to the
// tour.
TEST_F(OnboardingModelTest, TheMainButtonCommitsARenameBeforeItLeavesTheStructureCard) {
    const auto model = make(cardState(OnboardingStep::structure));
    const std::string first = model->plan().spaces.front().id;
    const std::string before = model->plan().spaces.front().name;

    // A name of blanks only counts as no name, and the space keeps the one it had.
    rename(*model, first, "   ");
    EXPECT_EQ(model->plan().spaces.front().name, before);

    model->renamingSpace.set(first);
    // Outer blanks are cut and inner runs shrink to one, so "  Day   job " becomes "Day job".
    model->renameText.set("  Day   job ");
    model->primaryAction();
    EXPECT_EQ(model->state->step, OnboardingStep::structure);
    EXPECT_EQ(model->plan().spaces.front().name, "Day job");
    EXPECT_EQ(*model->renamingSpace, std::nullopt);

    // No applier is set, so this press leaves at once, and the accepted plan must already hold the
    // new name.
    model->primaryAction();
    EXPECT_EQ(model->state->step, OnboardingStep::tour);
    EXPECT_EQ(model->state->acceptedPlan->spaces.front().name, "Day job");
}

// Saving and notifying follow different rules: a requested change is saved even when it alters
// nothing, while observers hear only of real differences. The counts run 1, 2, 3 and 4 saves, and
// a replay adds none.
TEST_F(OnboardingModelTest, EveryChangeIsSavedOnceExceptDuringAReplay) {
    const auto model = make(cardState(OnboardingStep::question(OnboardingQuestion::habit), {}));
    int told = 0;
    const Subscription watching = model->state.subscribe([&told] { ++told; });

    model->chooseOption(1);
    ASSERT_EQ(storage->saved.size(), 1u);
    EXPECT_EQ(storage->saved.back(), *model->state);
    EXPECT_EQ(told, 1);

    // Nothing changes, but the change was asked for: it is saved, and no observer hears of it.
    model->chooseOption(99);
    EXPECT_EQ(storage->saved.size(), 2u);
    EXPECT_EQ(told, 1);

    // Moving to the next card is a change like any other and costs exactly one save.
    model->primaryAction();
    ASSERT_EQ(storage->saved.size(), 3u);
    EXPECT_EQ(storage->saved.back().step, OnboardingStep::question(OnboardingQuestion::categories));

    const std::vector<GmailLabelOffer> offers{{.name = "Receipts", .recentCount = 3, .threadCount = 90}};
    // Label offers are the exception to saving on request: offering the same list a second time is
    // not saved, so two calls raise the count from 3 to 4.
    model->offerLabels(offers);
    model->offerLabels(offers);
    ASSERT_EQ(storage->saved.size(), 4u);
    EXPECT_EQ(storage->saved.back().labels, offers);

    // During a replay the stored run must stay as it was, so the choice below leaves the count at
    // 4.
    model->isReplaying.set(true);
    model->chooseOption(0);
    EXPECT_EQ(storage->saved.size(), 4u);
}

// Each setting of the switch is announced with its new position, and the off position is written
// to storage just like the on position.
TEST_F(OnboardingModelTest, AChoiceIsSavedAndAnnouncedByItsSwitch) {
    const auto model = make(cardState(OnboardingStep::choice(OnboardingChoice::images)));
    model->setChoice(true);
    EXPECT_TRUE(model->choiceValue());
    model->setChoice(false);
    EXPECT_FALSE(model->choiceValue());
    EXPECT_EQ(storage->saved.back().answers.loadsImages, false);
    EXPECT_THAT(announced, ElementsAre("Load pictures from senders, on", "Load pictures from senders, off"));
}

// Starting over clears storage instead of saving a fresh state: one clear, nothing stored, nothing
// in saved. The sound setting that is kept lives on in the model's state alone at that point.
TEST_F(OnboardingModelTest, StartingOverForgetsTheRunButTheSoundSettingAndPlaysTheFilmAgain) {
    OnboardingState state = cardState(OnboardingStep::tour);
    state.isSoundOn = false;
    storage->stored = state;
    const auto model = make();
    // The failure count and the dealt flag live in the model and not in the stored state, so
    // startOver has to reset them separately.
    model->accountPhase.set(OnboardingModel::AccountPhase::failed(std::nullopt, 2));
    model->hasDealtSpaces = true;

    model->startOver();
    OnboardingState expected;
    expected.isSoundOn = false;
    EXPECT_EQ(*model->state, expected);
    EXPECT_EQ(storage->clears, 1);
    EXPECT_EQ(storage->stored, std::nullopt);
    EXPECT_THAT(storage->saved, IsEmpty());
    // The phase alone can't show a replay when the film is already the current phase, whereas a
    // raised run number can.
    EXPECT_EQ(*model->filmRun, 1);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::film());
    EXPECT_EQ(*model->accountPhase, OnboardingModel::AccountPhase::idle());
    EXPECT_FALSE(model->hasDealtSpaces);
}

// Each edit restarts a 250 ms wait, so quick edits lead to one staging with the last name.
TEST_F(OnboardingModelTest, EditsOnTheStructureCardAreStagedOnceAQuarterSecondAfterTheLast) {
    const auto model = make(cardState(OnboardingStep::structure));
    // With a duration of zero a staging finishes without moving the clock, so time here measures
    // only the delay after an edit.
    const auto applier = applierTaking(Duration::zero());
    model->setApplier(applier);
    main.runUntilIdle();
    ASSERT_EQ(applier->started.size(), 1u);  // assigning the applier stages at once
    EXPECT_EQ(applier->started.back(), model->plan().applied());

    const std::string first = model->plan().spaces.front().id;
    // The renames fall at 0, 100 and 200 ms, and the loop ends at 300 ms. A wait that was not
    // restarted would run out at 250 ms, inside the loop.
    for (const char* name : {"One", "Two", "Three"}) {
        rename(*model, first, name);
        clock.advance(100ms);
    }
    // This brings the clock to 449 ms, which is 249 ms after the last rename; the next millisecond
    // completes the wait.
    clock.advance(149ms);
    EXPECT_EQ(applier->started.size(), 1u);
    clock.advance(1ms);
    ASSERT_EQ(applier->started.size(), 2u);
    EXPECT_EQ(applier->started.back().spaces.front().name, "Three");

    // Back to the plan the practice inbox shows before the delay ran out: nothing more is staged.
    rename(*model, first, "Four");
    clock.advance(100ms);
    rename(*model, first, "Three");
    clock.advance(1s);
    EXPECT_EQ(applier->started.size(), 2u);
}

// The model compares its plan with what the applier already shows. When they match, neither
// setting the applier nor leaving the card starts a staging, but leaving still applies the plan
// once.
TEST_F(OnboardingModelTest, AStagedPlanIsNotStagedAgain) {
    const auto model = make(cardState(OnboardingStep::structure));
    const auto applier = applierTaking(Duration::zero());
    applier->shown = model->plan().applied();
    model->setApplier(applier);
    main.runUntilIdle();
    model->primaryAction();
    main.runUntilIdle();
    EXPECT_THAT(applier->started, IsEmpty());
    EXPECT_EQ(model->state->step, OnboardingStep::tour);
    ASSERT_EQ(applier->applied.size(), 1u);
    EXPECT_EQ(applier->applied.front(), *applier->shown);
}

// Setting the applier on another card stages nothing. Arriving on the structure card then stages
// without the delay used for edits, which shows in that the clock is never moved here.
TEST_F(OnboardingModelTest, EnteringTheStructureCardStagesAtOnce) {
    const auto model = make(cardState(OnboardingStep::choice(OnboardingChoice::writingHelp)));
    const auto applier = applierTaking(Duration::zero());
    model->setApplier(applier);
    main.runUntilIdle();
    EXPECT_THAT(applier->started, IsEmpty());  // not on this card

    model->primaryAction();
    main.runUntilIdle();
    ASSERT_EQ(applier->started.size(), 1u);
    EXPECT_EQ(applier->started.front(), model->plan().applied());
    EXPECT_EQ(*model->focusedSpace, model->plan().spaces.front().id);
    EXPECT_EQ(announced.back(), "Your spaces");
}

// Leaving needs a finished staging. The first press starts one and remembers the wish to leave,
// the second press adds nothing, and the step changes when the staging ends, without another
// press.
TEST_F(OnboardingModelTest, LeavingTheStructureCardWaitsOnceForTheStagingAndThenLeavesByItself) {
    const auto model = make(cardState(OnboardingStep::structure));
    const auto applier = applierTaking(1s);
    model->setApplier(applier);
    main.runUntilIdle();
    ASSERT_EQ(applier->started.size(), 1u);

    // One staging is already running since the applier was set, and this press starts its own,
    // which makes two.
    model->primaryAction();
    main.runUntilIdle();
    EXPECT_EQ(applier->started.size(), 2u);
    model->primaryAction();
    main.runUntilIdle();
    EXPECT_EQ(applier->started.size(), 2u);
    EXPECT_EQ(model->state->step, OnboardingStep::structure);
    EXPECT_THAT(applier->applied, IsEmpty());

    // The plan is applied only now, together with the step change, and it is the same plan that
    // the state records as accepted.
    clock.advance(1s);
    EXPECT_EQ(model->state->step, OnboardingStep::tour);
    EXPECT_EQ(model->state->acceptedPlan, model->state->plan().applied());
    ASSERT_EQ(applier->applied.size(), 1u);
    EXPECT_EQ(applier->applied.front(), *model->state->acceptedPlan);
    EXPECT_EQ(announced.back(), "Practice inbox. " + std::string(title(TourStep::move)));
}

// The wish to leave must not outlive the card. Completing while the staging runs moves the model
// to done, and the staging that ends a second later neither pulls it on to the tour nor applies a
// plan.
TEST_F(OnboardingModelTest, AStagingThatEndsAfterTheCardWasLeftLeavesItAlone) {
    const auto model = make(cardState(OnboardingStep::structure));
    const auto applier = applierTaking(1s);
    model->setApplier(applier);
    model->primaryAction();
    main.runUntilIdle();
    model->complete();
    clock.advance(1s);
    EXPECT_EQ(model->state->step, OnboardingStep::done);
    EXPECT_THAT(applier->applied, IsEmpty());
}

// With nothing to wait for, the step changes inside primaryAction, so no queue has to run. Zero
// ticks still count as a decision: the accepted plan is present with an empty list of spaces,
// which differs from having no accepted plan.
TEST_F(OnboardingModelTest, WithoutAnApplierTheStructureCardIsLeftAtOnceAndThePlanRecorded) {
    const auto model = make(structureWithTicks(0));
    model->primaryAction();
    EXPECT_EQ(model->state->step, OnboardingStep::tour);
    ASSERT_TRUE(model->state->acceptedPlan.has_value());
    EXPECT_THAT(model->state->acceptedPlan->spaces, IsEmpty());
    EXPECT_EQ(storage->saved.back(), *model->state);
}

// The third argument says that sign-in is not possible. The main button then records the practice
// outcome and moves on, and the connector must see no call.
TEST_F(OnboardingModelTest, WithPracticeMailTheAccountCardGoesOnWithoutSigningIn) {
    const auto model = make(cardState(OnboardingStep::account), std::nullopt, false);
    model->primaryAction();
    main.runUntilIdle();
    EXPECT_EQ(connector->calls, 0);
    EXPECT_EQ(model->state->account, AccountOutcome::practice);
    EXPECT_EQ(model->state->step, OnboardingStep::question(OnboardingQuestion::purposes));
    EXPECT_THAT(announced, ElementsAre("What do you use mail for?"));
}

// The failure count rises with every failed attempt and falls back to 0 on success. Success does
// not move the card by itself: the address is shown first, and "Next" leads on.
TEST_F(OnboardingModelTest, FailuresAreCountedUntilASuccessThatWaitsForTheMainButton) {
    using AccountPhase = OnboardingModel::AccountPhase;
    const auto model = make(cardState(OnboardingStep::account));
    // One result is used up per attempt, in this order. Only the first failure has a message; the
    // others must not repeat it.
    connector->results = {AccountConnectionResult::failed("Wrong account"), AccountConnectionResult::failed(),
                          AccountConnectionResult::failed(), AccountConnectionResult::connected("ann@example.com")};

    const AccountPhase expected[] = {AccountPhase::failed("Wrong account", 1), AccountPhase::failed(std::nullopt, 2),
                                     AccountPhase::failed(std::nullopt, 3)};
    for (const AccountPhase& phase : expected) {
        model->primaryAction();
        // Running the queue without moving the clock holds the attempt midway, where the
        // connecting phase can be seen.
        main.runUntilIdle();
        EXPECT_EQ(*model->accountPhase, AccountPhase::connecting());
        clock.advance(TimedConnector::kSignInTime);
        EXPECT_EQ(*model->accountPhase, phase);
        EXPECT_EQ(model->primaryTitle(), "Try again");
    }
    // Failed attempts are kept in the model only and never reach storage, while the success below
    // is saved at once.
    EXPECT_THAT(storage->saved, IsEmpty());

    model->primaryAction();
    clock.advance(TimedConnector::kSignInTime);
    EXPECT_EQ(*model->accountPhase, AccountPhase::connected("ann@example.com"));
    EXPECT_EQ(model->failedAttempts(), 0);
    EXPECT_EQ(model->state->step, OnboardingStep::account);
    EXPECT_EQ(storage->saved.back().account, AccountOutcome::connected);
    EXPECT_EQ(model->primaryTitle(), "Next");
    // The spoken text is the same for each failure and leaves out the message "Wrong account".
    EXPECT_THAT(announced, ElementsAre("Couldn\u2019t sign in", "Couldn\u2019t sign in", "Couldn\u2019t sign in",
                                       "Connected ann@example.com"));

    // Once connected, the main button no longer starts a sign-in, so the connector stays at four
    // calls: three failures and one success.
    model->primaryAction();
    EXPECT_EQ(model->state->step, OnboardingStep::question(OnboardingQuestion::purposes));
    EXPECT_EQ(connector->calls, 4);
}

// None of these results counts as a failure or records an account outcome. An unavailable sign-in
// falls back to idle as if it had not been tried, a cancelled one stays silent, and only being
// offline is announced.
TEST_F(OnboardingModelTest, ShowsEachOtherConnectionResult) {
    using AccountPhase = OnboardingModel::AccountPhase;
    const struct {
        const char* name;
        AccountConnectionResult result;
        AccountPhase phase;
        std::string title;
        std::vector<std::string> announced;
    } cases[] = {
        {"unavailable", AccountConnectionResult::unavailable(), AccountPhase::idle(), "Sign in with Google", {}},
        {"cancelled", AccountConnectionResult::cancelled(), AccountPhase::cancelled(), "Sign in with Google", {}},
        {"offline", AccountConnectionResult::offline(), AccountPhase::offline(), "Try again",
         {"This computer is offline"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        const auto model = make(cardState(OnboardingStep::account));
        connector->results = {c.result};
        model->connectAccount();
        clock.advance(TimedConnector::kSignInTime);
        EXPECT_EQ(*model->accountPhase, c.phase);
        EXPECT_EQ(model->primaryTitle(), c.title);
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(model->state->account, AccountOutcome::none);
    }
}

// A second request during a sign-in is ignored, whether it comes from connectAccount or from the
// main button, and the first attempt still delivers its result.
TEST_F(OnboardingModelTest, OneConnectionRunsAtATime) {
    const auto model = signingIn(OnboardingStep::account);
    model->connectAccount();
    model->primaryAction();
    main.runUntilIdle();
    EXPECT_EQ(connector->calls, 1);
    clock.advance(TimedConnector::kSignInTime);
    EXPECT_EQ(*model->accountPhase, OnboardingModel::AccountPhase::connected("ann@example.com"));
}

// Skipping works although canSkip is false while connecting. It records the practice outcome, and
// the successful result that arrives later must not overwrite it, change the phase or be
// announced.
TEST_F(OnboardingModelTest, SkippingWhileSigningInGivesUpTheSignIn) {
    const auto model = signingIn(OnboardingStep::account);
    model->skip();
    EXPECT_EQ(model->state->account, AccountOutcome::practice);
    EXPECT_EQ(model->state->step, OnboardingStep::question(OnboardingQuestion::purposes));

    clock.advance(TimedConnector::kSignInTime);
    main.runUntilIdle();
    EXPECT_EQ(*model->accountPhase, OnboardingModel::AccountPhase::idle());
    EXPECT_EQ(model->state->account, AccountOutcome::practice);
    EXPECT_THAT(announced, ElementsAre("What do you use mail for?"));
}

// The sign-in succeeds while the model stands on the welcome card. The phase goes back to idle,
// and no outcome is recorded, saved or announced.
TEST_F(OnboardingModelTest, AResultArrivingOnAnotherCardIsIgnored) {
    const auto model = signingIn(OnboardingStep::welcome);
    clock.advance(TimedConnector::kSignInTime);
    EXPECT_EQ(*model->accountPhase, OnboardingModel::AccountPhase::idle());
    EXPECT_EQ(model->state->account, AccountOutcome::none);
    EXPECT_THAT(storage->saved, IsEmpty());
    EXPECT_THAT(announced, IsEmpty());
}

// During a replay complete() does nothing and the onboarding stays active. Outside one, the first
// call saves the state and runs onComplete, and later calls have no effect.
TEST_F(OnboardingModelTest, CompletingEndsTheOnboardingOnceButNotDuringAReplay) {
    const auto model = make(cardState(OnboardingStep::done));
    int completions = 0;
    model->onComplete = [&completions] { ++completions; };

    model->isReplaying.set(true);
    model->complete();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(*model->isActive);

    model->isReplaying.set(false);
    // On the done card the main button completes the run, so the complete() after it is the second
    // attempt and must add neither a callback nor a save.
    model->primaryAction();
    model->complete();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(model->phase(), OnboardingModel::Phase::inactive());
    EXPECT_TRUE(storage->saved.back().isComplete);
    EXPECT_EQ(storage->saved.size(), 1u);
}

// A result that comes in after completion is dropped: the outcome stays none and nothing is
// announced over the inbox.
TEST_F(OnboardingModelTest, CompletingGivesUpARunningSignIn) {
    const auto model = signingIn(OnboardingStep::account);
    model->complete();
    clock.advance(TimedConnector::kSignInTime);
    EXPECT_EQ(model->state->account, AccountOutcome::none);
    EXPECT_THAT(announced, IsEmpty());
}

}  // namespace
}  // namespace velmo
