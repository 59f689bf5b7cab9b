/*
 * Pins down the step order, the card numbering, the moves between steps, and the text and JSON
 * forms. The expected values are written out by hand, so adding, removing or moving a step means
 * changing them here as well. The round trips run over the whole order, while the tables cover
 * single spellings and broken input.
 */
#include "ui/onboarding/onboarding_step.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using Step = OnboardingStep;
using StepQ = OnboardingQuestion;
using StepC = OnboardingChoice;

TEST(OnboardingStep, TheOrderRunsFromTheIntroThroughTheCardsToTheDoneMoment) {
    // Listed in full rather than built from the enums, so a changed enum order shows up as a
    // failure.
    const std::vector<Step> expected{
        Step::intro,
        Step::welcome,
        Step::account,
        Step::question(StepQ::purposes),
        Step::question(StepQ::addresses),
        Step::question(StepQ::habit),
        Step::question(StepQ::categories),
        Step::question(StepQ::previousApp),
        Step::question(StepQ::input),
        Step::choice(StepC::images),
        Step::choice(StepC::notifications),
        Step::choice(StepC::writingHelp),
        Step::structure,
        Step::tour,
        Step::done,
    };
    EXPECT_EQ(Step::order(), expected);
    // Stops the test on a wrong size, since front() and back() below may not be called on an empty
    // vector.
    ASSERT_EQ(Step::cardSteps().size(), 12u);
    EXPECT_EQ(Step::cardSteps().front(), Step::welcome);
    EXPECT_EQ(Step::cardSteps().back(), Step::structure);
    EXPECT_EQ(Step::cardCount(), 13);
    // Equal steps would collapse into one entry, so a size of 15 shows that the listed steps all
    // differ.
    EXPECT_EQ(std::unordered_set<Step>(expected.begin(), expected.end()).size(), 15u);
    EXPECT_NE(Step::question(StepQ::habit), Step::question(StepQ::input));
    EXPECT_EQ(Step{}, Step::intro);
}

TEST(OnboardingStep, CardProgressNumbersTheCardsOutOfThirteen) {
    // The rows take both ends of the numbering and the edges between its groups: account is 2, the
    // first question 3, the last choice 11 and structure 12. The count stays 13, so no card reads
    // as the last of its count.
    const struct {
        const char* name;
        Step step;
        std::optional<CardProgress> progress;
    } cases[] = {
        {"intro", Step::intro, std::nullopt},
        {"tour", Step::tour, std::nullopt},
        {"done", Step::done, std::nullopt},
        {"welcome", Step::welcome, CardProgress{1, 13}},
        {"account", Step::account, CardProgress{2, 13}},
        {"first question", Step::question(StepQ::purposes), CardProgress{3, 13}},
        {"writing help", Step::choice(StepC::writingHelp), CardProgress{11, 13}},
        {"structure", Step::structure, CardProgress{12, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step.cardProgress(), c.progress);
    }
}

TEST(CardProgress, FractionCountsACountBelowOneAsOneAndTextSaysTheStep) {
    // A count of 0 or -2 is taken as 1, so 3 / 1 gives 3.0. The text has no such rule and prints
    // the count as it is.
    EXPECT_DOUBLE_EQ((CardProgress{3, 0}.fraction()), 3.0);
    EXPECT_DOUBLE_EQ((CardProgress{3, -2}.fraction()), 3.0);
    EXPECT_DOUBLE_EQ((CardProgress{1, 13}.fraction()), 1.0 / 13.0);
    EXPECT_EQ((CardProgress{12, 13}.text()), "Step 12 of 13");
    EXPECT_EQ((CardProgress{3, 13}.text()), "Step 3 of 13");
}

TEST(OnboardingStep, NextAndPreviousStayWithinTheCards) {
    // Moving forward crosses from the cards into tour and done, while moving back never leaves the
    // cards.
    EXPECT_EQ(Step::structure.next(), Step::tour);
    EXPECT_EQ(Step::intro.next(), Step::welcome);
    EXPECT_EQ(Step::tour.next(), Step::done);
    EXPECT_EQ(Step::done.next(), std::nullopt);
    for (const Step& step : {Step::welcome, Step::intro, Step::tour, Step::done}) {
        EXPECT_EQ(step.previous(), std::nullopt) << step.stepKey();
    }
    // These cross the borders between groups: first question to account, structure to the last
    // choice, first choice to the last question.
    EXPECT_EQ(Step::question(StepQ::purposes).previous(), Step::account);
    EXPECT_EQ(Step::structure.previous(), Step::choice(StepC::writingHelp));
    EXPECT_EQ(Step::choice(StepC::images).previous(), Step::question(StepQ::input));
}

TEST(OnboardingStep, StepKeysReadBackExactly) {
    EXPECT_EQ(Step::question(StepQ::habit).stepKey(), "question:habit");
    EXPECT_EQ(Step::choice(StepC::writingHelp).stepKey(), "choice:writingHelp");
    EXPECT_EQ(Step::structure.stepKey(), "structure");
    for (const Step& step : Step::order()) EXPECT_EQ(Step::fromStepKey(step.stepKey()), step) << step.stepKey();
    // Near misses: wrong letter case, a case name without its question or choice, an empty key and
    // a leading space. None may fall back to a similar step.
    for (const char* key : {"question:Habit", "question", "", " intro", "choice:", "Intro"}) {
        EXPECT_EQ(Step::fromStepKey(key), std::nullopt) << key;
    }
}

TEST(OnboardingStepJSON, EachCaseIsOneKeyOverItsPayload) {
    const struct {
        Step step;
        const char* json;
    } cases[] = {
        {Step::intro, R"({"intro":{}})"},
        {Step::structure, R"({"structure":{}})"},
        {Step::question(StepQ::habit), R"({"question":{"_0":"habit"}})"},
        {Step::choice(StepC::writingHelp), R"({"choice":{"_0":"writingHelp"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Compares parsed values and not text, so spacing and key order play no part in the
        // result.
        EXPECT_EQ(nlohmann::json(c.step), nlohmann::json::parse(c.json));
        EXPECT_EQ(nlohmann::json::parse(c.json).get<Step>(), c.step);
    }
    // Takes every step through JSON and back, which also covers the questions and choices that
    // have no row above.
    for (const Step& step : Step::order()) EXPECT_EQ(nlohmann::json(step).get<Step>(), step) << step.stepKey();
}

TEST(OnboardingStepJSON, ReadsOneCaseKeyAndIgnoresTheRest) {
    // Unknown names are skipped at both levels. In the question row "_1" also holds a valid raw
    // text, yet "_0" alone decides the step.
    const struct {
        const char* name;
        const char* json;
        Step step;
    } reads[] = {
        {"a key that names no case beside intro", R"({"intro":{},"prologue":{}})", Step::intro},
        {"extra inner keys of structure", R"({"structure":{"_0":"x","more":1}})", Step::structure},
        {"extra inner keys of a question", R"({"question":{"_0":"input","_1":"habit"}})", Step::question(StepQ::input)},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nlohmann::json::parse(c.json).get<Step>(), c.step);
    }

    // Unknown keys are not counted, so an object holding only "prologue" fails with the same
    // message as an empty one. The string must outlive the table, whose rows point into it through
    // c_str().
    const std::string oneKey = "Invalid number of keys found, expected one.";
    const struct {
        const char* name;
        const char* json;
        const char* message;
    } failures[] = {
        {"two case keys", R"({"intro":{},"done":{}})", oneKey.c_str()},
        {"no key", R"({})", oneKey.c_str()},
        {"only unknown keys", R"({"prologue":{}})", oneKey.c_str()},
        {"a question without _0", R"({"question":{}})", ""},
        {"a question that names none", R"({"question":{"_0":"Habit"}})", "is not a first-run question"},
        {"a choice of a null", R"({"choice":{"_0":null}})", ""},
        {"a payload that is no object", R"({"intro":true})", ""},
        {"not an object", R"("intro")", ""},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        // The read happens inside the lambda because the matcher has to call it itself to catch
        // the exception.
        EXPECT_THAT([&] { (void)nlohmann::json::parse(c.json).get<Step>(); },
                    testing::ThrowsMessage<nlohmann::json::exception>(testing::HasSubstr(c.message)));
    }
}

}  // namespace
}  // namespace velmo
