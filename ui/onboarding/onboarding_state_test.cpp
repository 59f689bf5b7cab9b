/*
 * Drives the first-run state by hand through its steps and checks what each move changes and, just
 * as much, what it leaves alone. Most tests set a state directly at a step, apply one or more
 * moves and compare fields or the whole value. The accepted plan, the edited plan and the answers
 * are followed together, because an edit counts only for the answers it was made with and
 * acceptance fixes whatever plan is current. Two-purpose answers serve as the usual input, since
 * they propose two ticked spaces.
 */
#include "ui/onboarding/onboarding_state.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Two purposes: the plan proposes two spaces, both ticked.
OnboardingAnswers twoPurposeAnswers() { return OnboardingAnswers{.purposes = {MailPurpose::work, MailPurpose::personal}}; }

// Sets the fields directly instead of using the two-argument constructor, which would accept a
// plan and might shorten the tour when started at the tour or done.
OnboardingState stateAt(OnboardingStep step, OnboardingAnswers answers = {}) {
    OnboardingState state;
    state.step = step;
    state.answers = std::move(answers);
    return state;
}

// Looks in the list of steps the tour will show, from which a left-out step is missing.
bool tourHasStep(const OnboardingState& state, TourStep step) {
    const std::vector<TourStep> steps = state.tour.steps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// A label offer turns into a space whose id is "label-" followed by its name, here "label-Travel".
const std::vector<GmailLabelOffer> kTransitionOffers = {{.name = "Travel", .recentCount = 4, .threadCount = 9}};

TEST(OnboardingStateTransitions, LeavingTheStructureAcceptsTheTickedSpaces) {
    OnboardingState untouched = stateAt(OnboardingStep::structure, twoPurposeAnswers());
    // Both proposed spaces start out ticked, so toggling each once leaves none.
    untouched.editPlan([](OnboardingPlan& plan) {
        plan.toggleTick("purpose-work");
        plan.toggleTick("purpose-personal");
    });
    untouched.advance();
    EXPECT_EQ(untouched.step, OnboardingStep::tour);
    ASSERT_TRUE(untouched.acceptedPlan);
    // The plan is accepted but has no spaces, which is not the same as no accepted plan; either
    // way the tour drops its space step.
    EXPECT_TRUE(untouched.acceptedPlan->spaces.empty());
    EXPECT_FALSE(tourHasStep(untouched, TourStep::space));

    OnboardingState ticked = stateAt(OnboardingStep::structure, twoPurposeAnswers());
    ticked.acceptedPlan = OnboardingPlan();  // left the card before: accepting again replaces it
    ticked.advance();
    ASSERT_TRUE(ticked.acceptedPlan);
    EXPECT_EQ(*ticked.acceptedPlan, OnboardingPlan(twoPurposeAnswers(), {}).applied());
    EXPECT_EQ(ticked.acceptedPlan->spaces.size(), 2U);
    EXPECT_TRUE(tourHasStep(ticked, TourStep::space));
}

TEST(OnboardingStateTransitions, GoingOnFromTheTourReachesDoneThenCompletes) {
    OnboardingState state = stateAt(OnboardingStep::tour);
    // Advancing the state leaves the tour at once, whichever of its steps is showing; advanceTour
    // is the call that goes through them singly.
    state.advance();
    EXPECT_EQ(state.step, OnboardingStep::done);
    EXPECT_FALSE(state.isComplete);
    state.advance();
    EXPECT_EQ(state.step, OnboardingStep::done);
    EXPECT_TRUE(state.isComplete);
    // Comparing with a full copy shows that a third advance changes no field at all.
    const OnboardingState completed = state;
    state.advance();
    EXPECT_EQ(state, completed);

    OnboardingState fromIntro;
    fromIntro.advance();
    EXPECT_EQ(fromIntro.step, OnboardingStep::welcome);
    // The state is already at welcome, so leaving the intro again must not move it.
    fromIntro.leaveIntro();
    EXPECT_EQ(fromIntro.step, OnboardingStep::welcome);
    OnboardingState leaving;
    leaving.leaveIntro();
    EXPECT_EQ(leaving.step, OnboardingStep::welcome);
}

TEST(OnboardingStateTransitions, CompletingAcceptsThePlanOnceTheQuestionsHaveBegun) {
    OnboardingState early = stateAt(OnboardingStep::welcome, twoPurposeAnswers());
    early.complete();
    // The answers would propose two spaces, yet none are accepted, because at the welcome card the
    // questions have not begun.
    EXPECT_EQ(early.acceptedPlan, std::nullopt);
    EXPECT_EQ(early.step, OnboardingStep::done);
    EXPECT_TRUE(early.isComplete);

    // One question is enough: completing from here accepts the plan as the answers stand, without
    // passing the structure card.
    OnboardingState asking = stateAt(OnboardingStep::question(OnboardingQuestion::habit), twoPurposeAnswers());
    asking.complete();
    EXPECT_EQ(asking.acceptedPlan, OnboardingPlan(twoPurposeAnswers(), {}).applied());
    EXPECT_TRUE(asking.isComplete);

    OnboardingState accepted = stateAt(OnboardingStep::tour, twoPurposeAnswers());
    // An empty plan differs from the two spaces the answers propose, so finding it unchanged
    // proves that completing did not accept again.
    accepted.acceptedPlan = OnboardingPlan();
    accepted.complete();
    EXPECT_EQ(accepted.acceptedPlan, OnboardingPlan());
}

TEST(OnboardingStateTransitions, GoingBackStaysAmongTheCards) {
    // Equal steps in a row mean there is nothing to go back to, and the loop derives the expected
    // canGoBack from that.
    const struct {
        const char* name;
        OnboardingStep from, to;
    } cases[] = {
        {"intro", OnboardingStep::intro, OnboardingStep::intro},
        {"welcome", OnboardingStep::welcome, OnboardingStep::welcome},
        {"first question", OnboardingStep::question(OnboardingQuestion::purposes), OnboardingStep::account},
        {"structure", OnboardingStep::structure, OnboardingStep::choice(OnboardingChoice::writingHelp)},
        {"tour", OnboardingStep::tour, OnboardingStep::tour},
        {"done", OnboardingStep::done, OnboardingStep::done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingState state = stateAt(c.from);
        EXPECT_EQ(state.canGoBack(), c.from != c.to);
        state.goBack();
        EXPECT_EQ(state.step, c.to);
    }
}

TEST(OnboardingStateTransitions, OptionsAndChoicesApplyOnlyAtTheirCards) {
    OnboardingState habit = stateAt(OnboardingStep::question(OnboardingQuestion::habit));
    // The count is itself the first index out of range; the last valid one is one less.
    const int optionCount = static_cast<int>(options(OnboardingQuestion::habit).size());
    for (const int index : {-1, optionCount}) {
        EXPECT_FALSE(habit.chooseOption(index)) << index;
        EXPECT_EQ(habit.answers, OnboardingAnswers{}) << index;
    }
    // True because habit takes one answer, which lets the card move on.
    EXPECT_TRUE(habit.chooseOption(1));
    EXPECT_EQ(habit.answers.habit, InboxHabit::searchEverything);

    OnboardingState purposes = stateAt(OnboardingStep::question(OnboardingQuestion::purposes));
    // False here does not mean refused: the answer is taken, but the card stays open for more
    // picks.
    EXPECT_FALSE(purposes.chooseOption(0));
    EXPECT_EQ(purposes.answers.purposes, (std::set<MailPurpose>{MailPurpose::work}));
    // The same option again takes it back out of the set.
    EXPECT_FALSE(purposes.chooseOption(0));
    EXPECT_TRUE(purposes.answers.purposes.empty());

    OnboardingState elsewhere = stateAt(OnboardingStep::welcome);
    EXPECT_FALSE(elsewhere.chooseOption(0));
    EXPECT_EQ(elsewhere.answers, OnboardingAnswers{});

    habit.setChoice(true);
    // The value stays unset and does not become false, as the habit card offers no on/off choice.
    EXPECT_EQ(habit.answers.loadsImages, std::nullopt);
    OnboardingState images = stateAt(OnboardingStep::choice(OnboardingChoice::images));
    images.setChoice(true);
    EXPECT_EQ(images.answers.loadsImages, true);
}

TEST(OnboardingStateTransitions, OfferedLabelsReachAPlanEditedForTheAnswers) {
    OnboardingState state = stateAt(OnboardingStep::account, twoPurposeAnswers());
    // An empty list equals labels not yet held, so nothing is stored and the field stays unset.
    EXPECT_FALSE(state.offerLabels({}));
    EXPECT_EQ(state.labels, std::nullopt);

    state.account = AccountOutcome::connected;
    EXPECT_TRUE(state.offerLabels(kTransitionOffers));
    // The same list again reports no difference, so a caller can tell that there is nothing new.
    EXPECT_FALSE(state.offerLabels(kTransitionOffers));
    EXPECT_EQ(state.offeredLabels(), kTransitionOffers);
    // Nothing is edited yet, so the plan is built from the answers and the held labels.
    EXPECT_EQ(state.plan(), OnboardingPlan(twoPurposeAnswers(), kTransitionOffers));

    // Renaming through editPlan ties the plan to the current answers; from here new labels have to
    // be merged into it.
    state.editPlan([](OnboardingPlan& plan) { plan.rename("purpose-work", "Day job"); });
    EXPECT_TRUE(state.isPlanEdited());
    const std::vector<GmailLabelOffer> more = {kTransitionOffers[0], {.name = "Receipts/2026", .recentCount = 1, .threadCount = 2}};
    EXPECT_TRUE(state.offerLabels(more));
    // The merge adds the new label's space and keeps the user's name for the work space.
    EXPECT_EQ(state.plan().spaces.front().name, "Day job");
    EXPECT_TRUE(state.plan().containsSpace("label-Receipts/2026"));

    OnboardingState practice = stateAt(OnboardingStep::structure, twoPurposeAnswers());
    practice.account = AccountOutcome::practice;
    practice.labels = kTransitionOffers;
    EXPECT_TRUE(practice.offeredLabels().empty());
    practice.editPlan([](OnboardingPlan& plan) { plan.merge(kTransitionOffers); });  // as if offered before
    ASSERT_TRUE(practice.plan().containsSpace("label-Travel"));
    // The held list went from one offer to two, so this answers true and stores them. The edited
    // plan is merged with an empty list instead, which takes "label-Travel" out again.
    EXPECT_TRUE(practice.offerLabels(more));
    EXPECT_EQ(practice.labels, more);
    EXPECT_FALSE(practice.plan().containsSpace("label-Travel"));
    EXPECT_FALSE(practice.plan().containsSpace("label-Receipts/2026"));
}

TEST(OnboardingStateTransitions, ChangedAnswersProposeAFreshPlan) {
    OnboardingState state = stateAt(OnboardingStep::structure, twoPurposeAnswers());
    EXPECT_FALSE(state.isPlanEdited());
    state.editPlan([](OnboardingPlan& plan) { plan.addCustomSpace("Mine"); });
    // The first space the user adds gets the number 1 in its id.
    EXPECT_TRUE(state.plan().containsSpace("custom-1"));
    EXPECT_EQ(state.editedFor, twoPurposeAnswers());

    // One changed answer is enough to make the current answers differ from those the edit was made
    // for.
    state.answers.habit = InboxHabit::emptyIt;
    EXPECT_FALSE(state.isPlanEdited());
    // The edited plan is still held; it is merely passed over while the answers differ.
    EXPECT_TRUE(state.editedPlan.has_value());
    EXPECT_EQ(state.plan(), OnboardingPlan(state.answers, {}));
}

TEST(OnboardingStateTransitions, ProgressAndAnswersFollowTheStep) {
    // Welcome counts as card 1 of 13 and structure as card 12, so the full 1.0 is left to the tour
    // and done.
    const struct {
        const char* name;
        OnboardingStep step;
        double progress;
    } cases[] = {
        {"intro", OnboardingStep::intro, 0.0},          {"welcome", OnboardingStep::welcome, 1.0 / 13},
        {"structure", OnboardingStep::structure, 12.0 / 13}, {"tour", OnboardingStep::tour, 1.0},
        {"done", OnboardingStep::done, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(stateAt(c.step).progress(), c.progress);
    }

    OnboardingState account = stateAt(OnboardingStep::account);
    EXPECT_FALSE(account.isStepAnswered());
    // Going on with the practice mail is an outcome too, so no connected account is needed to pass
    // this card.
    account.account = AccountOutcome::practice;
    EXPECT_TRUE(account.isStepAnswered());
    EXPECT_FALSE(stateAt(OnboardingStep::question(OnboardingQuestion::habit)).isStepAnswered());
    EXPECT_TRUE(stateAt(OnboardingStep::question(OnboardingQuestion::purposes), twoPurposeAnswers()).isStepAnswered());
    // A choice card asks no question, so it counts as answered even while its value is unset.
    EXPECT_TRUE(stateAt(OnboardingStep::choice(OnboardingChoice::notifications)).isStepAnswered());
}

TEST(OnboardingStateTransitions, StartingPartWayAcceptsThePlanForTheTour) {
    const OnboardingState done(OnboardingStep::done, twoPurposeAnswers());
    EXPECT_EQ(done.acceptedPlan, OnboardingPlan(twoPurposeAnswers(), {}).applied());
    // Starting at done accepts the plan but does not finish the run; one more advance would.
    EXPECT_FALSE(done.isComplete);
    EXPECT_TRUE(tourHasStep(done, TourStep::space));

    // Empty answers tick no space, so the plan is accepted empty and the space step goes.
    const OnboardingState emptyTour(OnboardingStep::tour, OnboardingAnswers{});
    ASSERT_TRUE(emptyTour.acceptedPlan);
    EXPECT_FALSE(tourHasStep(emptyTour, TourStep::space));

    const OnboardingState question(OnboardingStep::question(OnboardingQuestion::input), twoPurposeAnswers());
    // A start at a question leaves acceptance to the structure card, so later answers can still
    // shape the plan.
    EXPECT_EQ(question.acceptedPlan, std::nullopt);
    EXPECT_EQ(question.answers, twoPurposeAnswers());
}

TEST(OnboardingStateTransitions, RewindingKeepsEverythingButTheStep) {
    OnboardingState state = stateAt(OnboardingStep::tour, twoPurposeAnswers());
    state.isSoundOn = false;
    state.complete();
    const OnboardingState rewound = state.rewound();
    EXPECT_EQ(rewound.step, OnboardingStep::intro);
    // Watching the film again does not reopen a finished onboarding.
    EXPECT_TRUE(rewound.isComplete);
    OnboardingState back = rewound;
    // With the step put back, the whole-value comparison covers all other fields at once.
    back.step = state.step;
    EXPECT_EQ(back, state);
}

TEST(OnboardingStateTransitions, TheTourMovesOnlyInTheTour) {
    // One step before the tour and one after it, so both sides are covered.
    for (const OnboardingStep step : {OnboardingStep::structure, OnboardingStep::done}) {
        OnboardingState state = stateAt(step);
        const OnboardingState before = state;
        EXPECT_FALSE(state.recordTourEvent(TourEvent::movedSelection));
        state.advanceTour();
        state.skipTourStep();
        state.tourBack();
        state.endTour();
        EXPECT_EQ(state, before);
    }

    OnboardingState state = stateAt(OnboardingStep::tour);
    // Copied up front, as the moves below are checked against this order.
    const std::vector<TourStep> steps = state.tour.steps();
    // At the first step there is nothing to go back to, so the tour stays where it is.
    state.tourBack();
    EXPECT_EQ(state.tour.current, steps.front());
    EXPECT_TRUE(state.recordTourEvent(TourEvent::movedSelection));
    state.advanceTour();
    EXPECT_EQ(state.tour.current, steps[1]);
    state.tourBack();
    EXPECT_EQ(state.tour.current, steps.front());
    // It takes as many skips as there are steps: each but the last moves to the next one, and the
    // last ends the tour. The check inside the loop shows that it does not end early.
    for (std::size_t index = 0; index < steps.size(); ++index) {
        EXPECT_EQ(state.step, OnboardingStep::tour);
        state.skipTourStep();
    }
    EXPECT_EQ(state.step, OnboardingStep::done);
    EXPECT_FALSE(state.isComplete);

    OnboardingState ended = stateAt(OnboardingStep::tour);
    // Ends the tour from its first step, without going through the others.
    ended.endTour();
    EXPECT_EQ(ended.step, OnboardingStep::done);
}

}  // namespace
}  // namespace velmo
