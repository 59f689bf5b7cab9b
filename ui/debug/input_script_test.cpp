#include "ui/debug/input_script.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(InputScript, FixesEveryDeadlineAtTheStartWithWaitsMovingTheLaterOnes) {
    const InputScript script = InputScript::parse("swipe:400,120,0.6,lift wait:2.5 key:ctrl+z  click:10,20");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0], (ScriptStep{"swipe", "400,120,0.6,lift", 0.3}));
    EXPECT_EQ(script.steps[1].verb, "key");
    EXPECT_EQ(script.steps[1].argument, "ctrl+z");
    EXPECT_DOUBLE_EQ(script.steps[1].delay, 0.3 + 0.12 + 2.5);
    EXPECT_EQ(script.steps[2].verb, "click");
    EXPECT_DOUBLE_EQ(script.steps[2].delay, 0.3 + 0.12 + 2.5 + 0.12);
}

TEST(InputScript, SkipsStepsLackingAVerbOrAnArgument) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> steps;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"swipe", {}},                         // no colon
        {"swipe:", {}},                        // no argument
        {":lift", {}},                         // leading colons dropped: no colon left
        {"::swipe:lift", {{"swipe", "lift"}}},  // leading colons dropped
        {"pane:message=2:x", {{"pane", "message=2:x"}}},  // cut at the first colon only
        {" swipe:lift  swipe:10,20,1 ", {{"swipe", "lift"}, {"swipe", "10,20,1"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const ScriptStep& step : InputScript::parse(c.text).steps) got.emplace_back(step.verb, step.argument);
        EXPECT_EQ(got, c.steps) << c.text;
    }
}

TEST(InputScript, AWaitThatIsNoNumberOrGoesBackwardsAddsNothing) {
    for (const std::string wait : {"wait:soon", "wait:-3", "wait:1s", "wait:nan", "wait:inf", "wait:1e308 wait:1e308",
                                   "wait:3600.5"}) {
        const InputScript script = InputScript::parse(wait + " swipe:lift");
        ASSERT_EQ(script.steps.size(), 1u) << wait;
        EXPECT_DOUBLE_EQ(script.steps[0].delay, InputScript::kFirstDelay) << wait;
    }
    EXPECT_DOUBLE_EQ(InputScript::parse("wait:0.25 wait:1 swipe:lift").steps.at(0).delay, 1.55);
    EXPECT_DOUBLE_EQ(InputScript::parse("wait:3600 swipe:lift").steps.at(0).delay, 3600.3);
}

TEST(InputScript, RunsEachStepInItsSlotAndEndsAfterTheLastDeadline) {
    const InputScript script = InputScript::parse("key:ctrl+k wait:1.5 text:hello");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(script.steps[0].delay, 0.3);
    EXPECT_DOUBLE_EQ(script.steps[1].delay, 1.92);
    // The run ends a second after the deadline that follows the last step.
    EXPECT_DOUBLE_EQ(script.endDelay + 1.0, 3.04);

    // Malformed steps are skipped without moving the later ones; a verb no one knows keeps its slot.
    const InputScript skipping = InputScript::parse("word word: :word key:j");
    ASSERT_EQ(skipping.steps.size(), 1u);
    EXPECT_DOUBLE_EQ(skipping.steps[0].delay, 0.3);
    const InputScript unknown = InputScript::parse("frobnicate:x key:j");
    ASSERT_EQ(unknown.steps.size(), 2u);
    EXPECT_DOUBLE_EQ(unknown.steps[1].delay, 0.42);
    EXPECT_DOUBLE_EQ(InputScript::parse("").endDelay, 0.3);
}

TEST(ScriptCondition, ReadsTheConditionsAnUntilStepNames) {
    struct Case {
        std::string argument;
        std::optional<ScriptCondition> condition;
    };
    using Kind = ScriptCondition::Kind;
    const Case cases[] = {
        {"settled", ScriptCondition{Kind::settled, "", ""}},
        {"laidout", ScriptCondition{Kind::laidout, "", ""}},
        {"log=Resize_sweep_done", ScriptCondition{Kind::log, "Resize sweep done", ""}},
        {"state=undo:_Archived", ScriptCondition{Kind::dump, "undo: Archived", "state"}},
        // Cut at the first "=" only: the line may hold one.
        {"composer=a=b", ScriptCondition{Kind::dump, "a=b", "composer"}},
        {"jumps=JumpSelection:_3_jumps,", ScriptCondition{Kind::dump, "JumpSelection: 3 jumps,", "jumps"}},
        {"settle", std::nullopt},
        {"settled=1", std::nullopt},
        {"log=", std::nullopt},
        {"state=", std::nullopt},
        {"=undo", std::nullopt},
        {"icon=x", std::nullopt},  // a dump of no lines
        {"States=x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ScriptCondition::parse(c.argument), c.condition) << c.argument;
}

TEST(InputScript, AnUntilStepTakesItsSlotLikeAnyOther) {
    // The driver counts the later steps' deadlines from the moment the condition held: here the
    // key 1.12 s after it.
    const InputScript script = InputScript::parse("key:j until:settled wait:1 key:k");
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[1], (ScriptStep{"until", "settled", 0.42}));
    EXPECT_DOUBLE_EQ(script.steps[2].delay - script.steps[1].delay, 1.12);
}

TEST(SettleWatch, SettlesOnlyAfterAQuietSpanWithEveryWindowAtItsSize) {
    struct Sample {
        double at;
        std::uint64_t frames;
        bool sized;
        bool settled;
    };
    const std::vector<Sample> samples = {
        {0.00, 10, true, false},  // the first sample only starts the span
        {0.20, 10, true, false},
        {0.25, 11, true, false},  // a new frame starts it again
        {0.45, 11, true, false},
        {0.50, 11, false, false},  // a window short of its size is never settled
        {0.80, 11, false, false},
        {0.90, 11, true, false},  // the span starts when the size is right
        {1.10, 11, true, false},
        {1.16, 11, true, true},
        {1.20, 11, true, true},
        {1.30, 12, true, false},
    };
    SettleWatch watch;
    for (const Sample& sample : samples) {
        EXPECT_EQ(watch.observe(sample.at, sample.frames, sample.sized), sample.settled) << sample.at;
    }
}

}  // namespace
}  // namespace velmo
