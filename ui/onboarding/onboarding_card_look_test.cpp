/*
 * Pins down the card looks with fixed inputs and exact expected values, without building a model
 * or a view. Widths and account lines run through tables of cases, while footers and rows are
 * checked one look at a time. The footer tests call the overload that takes plain flags, so each
 * test states for itself what the model would have answered.
 */
#include "ui/onboarding/onboarding_card_look.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmo {
namespace {

// One question and one yes-or-no choice stand for their kinds, since the width rule looks at the
// kind of step and not at which question it is.
const OnboardingStep kQuestion = OnboardingStep::question(OnboardingQuestion::categories);
const OnboardingStep kChoice = OnboardingStep::choice(OnboardingChoice::images);

TEST(OnboardingCardLook, WidthsFollowTheStepAndTheArea) {
    struct Case {
        OnboardingStep step;
        double area;
        double width;
    };
    // The rows cover each limit, both sides of the wide threshold (767 and 768), areas where the
    // margin decides (500 - 48 = 452), and areas no larger than the margin, where the width must
    // be 0 and not negative.
    const std::vector<Case> cases{
        {kQuestion, 1000, 520},
        {OnboardingStep::welcome, 1000, 440},
        {kChoice, 1000, 440},
        {OnboardingStep::structure, 1000, 720},
        {OnboardingStep::structure, 767, 440},
        {OnboardingStep::structure, 768, 720},
        {kQuestion, 500, 452},
        {OnboardingStep::account, 500, 440},
        {OnboardingStep::structure, 500, 440},
        {kQuestion, 40, 0},
        {OnboardingStep::welcome, 40, 0},
        {OnboardingStep::structure, 48, 0},
    };
    for (const Case& each : cases) {
        // EXPECT lets the loop go on after a mismatch, and the streamed step and area tell which
        // row failed. Comparing doubles exactly works here because all the values are whole
        // numbers.
        EXPECT_EQ(OnboardingCardLook::width(each.step, each.area), each.width)
            << each.step.stepKey() << " in " << each.area;
    }
    EXPECT_FALSE(OnboardingCardLook::isWide(OnboardingStep::structure, 767));
    EXPECT_TRUE(OnboardingCardLook::isWide(OnboardingStep::structure, 768));
    EXPECT_FALSE(OnboardingCardLook::isWide(kQuestion, 1000));
    // 600 - 68 = 532, whereas 50 - 68 would be negative and is held at 0.
    EXPECT_EQ(OnboardingCardLook::maximumHeight(600), 532);
    EXPECT_EQ(OnboardingCardLook::maximumHeight(50), 0);
}

// Counts the buttons that show Enter, to check that a footer never offers the key twice or not at
// all.
int enterCaps(const OnboardingFooterLook& look) {
    int caps = 0;
    // A button that is absent becomes a null pointer, which the loop skips; the main button is
    // always there. A button without a key compares unequal to "Enter".
    for (const auto* button : {look.back ? &*look.back : nullptr, look.skip ? &*look.skip : nullptr, &look.primary}) {
        if (button && button->key == "Enter") ++caps;
    }
    return caps;
}

TEST(OnboardingFooterLook, AnUnansweredQuestionSkipsOnEnterAndAnAnsweredOneGoesOn) {
    const auto unanswered = OnboardingFooterLook::of(kQuestion, true, true, false, "Next");
    // ASSERT stops the test here if Skip is absent, because the lines below dereference the
    // optional.
    ASSERT_TRUE(unanswered.skip);
    EXPECT_EQ(unanswered.skip->key, "Enter");
    EXPECT_EQ(unanswered.skip->spokenHint, "Return");
    EXPECT_FALSE(unanswered.primary.isEnabled);
    EXPECT_EQ(unanswered.primary.key, std::nullopt);
    EXPECT_EQ(unanswered.primary.spokenHint, "Choose an answer first");
    ASSERT_TRUE(unanswered.back);
    EXPECT_EQ(unanswered.back->key, "Esc");
    EXPECT_EQ(unanswered.back->spokenHint, "Escape");

    // Once the question is answered, canSkip turns false and canContinue true, so Enter moves from
    // Skip to the main button.
    const auto answered = OnboardingFooterLook::of(kQuestion, true, false, true, "Next");
    EXPECT_FALSE(answered.skip);
    EXPECT_TRUE(answered.primary.isEnabled);
    EXPECT_EQ(answered.primary.key, "Enter");
    EXPECT_EQ(answered.primary.spokenHint, "Return");
    EXPECT_EQ(enterCaps(unanswered), 1);
    EXPECT_EQ(enterCaps(answered), 1);
}

TEST(OnboardingFooterLook, TheAccountCardSkipsOnSAndWaitsWhileConnecting) {
    // Here both canSkip and canContinue are true, so Enter stays with the sign-in and Skip falls
    // back to S.
    const auto idle = OnboardingFooterLook::of(OnboardingStep::account, true, true, true, "Sign in with Google");
    ASSERT_TRUE(idle.skip);
    EXPECT_EQ(idle.skip->key, "S");
    EXPECT_EQ(idle.skip->spokenHint, "S");
    EXPECT_EQ(idle.primary.key, "Enter");

    // While connecting the model offers neither Back nor Skip; the main button keeps its cap.
    const auto connecting = OnboardingFooterLook::of(OnboardingStep::account, false, false, false, "Waiting for Google");
    EXPECT_FALSE(connecting.back);
    EXPECT_FALSE(connecting.skip);
    EXPECT_FALSE(connecting.primary.isEnabled);
    EXPECT_EQ(connecting.primary.key, "Enter");
    EXPECT_EQ(connecting.primary.title, "Waiting for Google");

    // The welcome card has nothing to go back to and nothing to skip, so only the main button
    // remains.
    const auto welcome = OnboardingFooterLook::of(OnboardingStep::welcome, false, false, true, "Next");
    EXPECT_FALSE(welcome.back);
    EXPECT_FALSE(welcome.skip);
}

TEST(AccountLineLook, EveryPhaseHasItsLine) {
    using Phase = OnboardingModel::AccountPhase;
    using Kind = AccountLineLook::Kind;
    struct Case {
        Phase phase;
        bool canSignIn;
        bool signInIsOff;
        Kind kind;
        const char* title;
        const char* detail;
    };
    const char* practice = "Velmo runs on practice mail here: invented threads, nothing of yours.";
    // The idle rows cover the three outcomes that depend on the flags. The failed rows cover a
    // given reason, the fallback text for a missing one, and the switch of wording between
    // attempts 2 and 3, where the reason gives way to advice.
    const std::vector<Case> cases{
        {Phase::idle(), true, false, Kind::none, "", ""},
        {Phase::idle(), false, true, Kind::notice, "Sign-in is off in this launch, which runs on invented mail.", practice},
        {Phase::idle(), false, false, Kind::notice, "This build has no Google client ID, so it cannot sign in.", practice},
        {Phase::connecting(), true, false, Kind::notice, "Finish signing in in your browser.", "Velmo waits here."},
        {Phase::connected("ann@example.com"), true, false, Kind::connected, "Connected", "ann@example.com"},
        {Phase::failed("The browser closed.", 2), true, false, Kind::notice, "Couldn’t sign in.", "The browser closed."},
        {Phase::failed(std::nullopt, 2), true, false, Kind::notice, "Couldn’t sign in.",
         "Google did not answer. Nothing is lost."},
        {Phase::failed("The browser closed.", 3), true, false, Kind::notice, "Still couldn’t sign in.",
         "Go on without an account and add it later in Settings."},
        {Phase::cancelled(), true, false, Kind::notice, "No account added.", "Sign in now, or later in Settings."},
        {Phase::offline(), true, false, Kind::notice, "This computer is offline.",
         "Sign in once it is connected, or go on without an account for now."},
    };
    for (const Case& each : cases) {
        const AccountLineLook line = AccountLineLook::of(each.phase, each.canSignIn, each.signInIsOff);
        // The phase is streamed into the message through its own output operator, so a failing row
        // can be told apart.
        EXPECT_EQ(line.kind, each.kind) << each.phase;
        EXPECT_EQ(line.title, each.title) << each.phase;
        EXPECT_EQ(line.detail, each.detail) << each.phase;
    }
}

TEST(PlanRowLook, TickedUntickedAndTheAllRow) {
    const PlanRowLook ticked = PlanRowLook::of(true, true, false);
    // The look holds a pointer to a shared style, so this compares which style it is, not its
    // contents.
    EXPECT_EQ(ticked.nameStyle, &TextStyle::rowSender);
    EXPECT_EQ(ticked.nameColor, ColorToken::textPrimary);
    EXPECT_TRUE(ticked.showsTick);
    EXPECT_EQ(ticked.minimumHeight, 44);

    // showsTick is requested here but must come back false, since the row is not ticked; the
    // compact flag brings the height down to 36.
    const PlanRowLook unticked = PlanRowLook::of(false, true, true);
    EXPECT_EQ(unticked.nameStyle, &TextStyle::rowSubject);
    EXPECT_EQ(unticked.nameColor, ColorToken::textSecondary);
    EXPECT_FALSE(unticked.showsTick);
    EXPECT_EQ(unticked.minimumHeight, 36);

    // The All row: ticked, but with the tick held back, it mixes the subject style with the
    // primary colour.
    const PlanRowLook all = PlanRowLook::of(true, false, false);
    EXPECT_EQ(all.nameStyle, &TextStyle::rowSubject);
    EXPECT_EQ(all.nameColor, ColorToken::textPrimary);
    EXPECT_FALSE(all.showsTick);

    EXPECT_EQ(PlanRowLook::key(0), "Ctrl+0");
    EXPECT_EQ(PlanRowLook::key(1), "Ctrl+1");
    EXPECT_EQ(PlanRowLook::key(9), "Ctrl+9");
    // Ten is the first position past the single digits, and an unticked row has no position at
    // all; neither gets a key.
    EXPECT_EQ(PlanRowLook::key(10), std::nullopt);
    EXPECT_EQ(PlanRowLook::key(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velmo
