/*
 * Checks the per-step tables and mappings of the tour: key labels, targets, texts and the stored
 * form. The labels are compared with the real shortcut table, so changing a default key in that
 * table also means changing the expectations here. Loops over steps put the step's raw name in the
 * trace, which tells which one failed.
 */
#include "ui/onboarding/tour_step.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using WordedStep = TourStep;
using PointedTarget = TourTarget;
using Labels = std::vector<std::string>;

// The standard table without a stroke for the previous thread.
std::optional<KeyStroke> strokeWithoutPreviousThread(const ShortcutAction& action) {
    if (action == ShortcutAction::previousThread) return std::nullopt;
    return Shortcuts::stroke(action);
}

TEST(TourStep, HintKeysAreTheShortcutTableLabelsInTheHintsOrder) {
    const struct {
        WordedStep step;
        Labels keys;
    } cases[] = {
        {WordedStep::move, {"J", "K"}},
        {WordedStep::read, {"Enter"}},
        {WordedStep::archive, {"A"}},
        {WordedStep::undo, {"Ctrl+Z"}},
        {WordedStep::space, {"Ctrl+1"}},
        {WordedStep::snooze, {"S"}},
        {WordedStep::reply, {"R"}},
        {WordedStep::replyField, {"Ctrl+Enter"}},
        {WordedStep::writingHelp, {}},
        {WordedStep::palette, {"Ctrl+K"}},
    };
    // No lookup is passed, so the labels come from the standard table; the empty list for
    // `writingHelp` checks that a step without actions gives no label.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.step)));
        EXPECT_EQ(hintKeys(c.step), c.keys);
    }
    // With one of the two strokes missing the other label remains, and no empty string takes its
    // place.
    EXPECT_EQ(hintKeys(WordedStep::move, &strokeWithoutPreviousThread), Labels{"J"});
}

TEST(TourStep, EachStepPointsAtItsTargetsInOrderOfPreference) {
    EXPECT_EQ(targets(WordedStep::move), std::vector<PointedTarget>{PointedTarget::list});
    EXPECT_EQ(targets(WordedStep::archive), (std::vector<PointedTarget>{PointedTarget::archiveButton, PointedTarget::selectionBar, PointedTarget::list}));
    EXPECT_EQ(targets(WordedStep::undo), (std::vector<PointedTarget>{PointedTarget::undoPill, PointedTarget::list}));
    EXPECT_EQ(targets(WordedStep::space), std::vector<PointedTarget>{PointedTarget::spaces});
    EXPECT_EQ(targets(WordedStep::reply), (std::vector<PointedTarget>{PointedTarget::replyField, PointedTarget::composer, PointedTarget::thread}));
    // The same three targets as for `reply`, but with the composer first: vector equality makes
    // the order part of the check.
    EXPECT_EQ(targets(WordedStep::replyField), (std::vector<PointedTarget>{PointedTarget::composer, PointedTarget::replyField, PointedTarget::thread}));
    EXPECT_TRUE(targets(WordedStep::palette).empty());
}

TEST(TourStep, TextsCoverEveryStepAndOnlySpaceHasANoSpacesLine) {
    // These samples read a different column each, from rows 0, 3, 5 and 9, so a row shifted
    // against the enum would show up here.
    EXPECT_EQ(title(WordedStep::move), "Move through your mail");
    EXPECT_EQ(line(WordedStep::undo), "Every action can be taken back while the pill under the list counts down.");
    EXPECT_EQ(hint(WordedStep::snooze), "Click Snooze above the thread and choose a time, or press");
    EXPECT_EQ(doneLine(WordedStep::palette), "Whatever you forget, it is in here.");
    EXPECT_EQ(noSpacesLine(WordedStep::space), "You have no spaces yet. Once you add some, each is one key away.");
    // An aggregate row with a text forgotten at its end would still compile with an empty view;
    // this loop catches that.
    for (const WordedStep step : allCases<WordedStep>()) {
        SCOPED_TRACE(std::string(rawValue(step)));
        EXPECT_FALSE(title(step).empty());
        EXPECT_FALSE(line(step).empty());
        EXPECT_FALSE(hint(step).empty());
        EXPECT_FALSE(doneLine(step).empty());
        if (step != WordedStep::space) EXPECT_EQ(noSpacesLine(step), std::nullopt);
    }
}

TEST(TourStep, StoresAsItsCaseName) {
    EXPECT_EQ(nlohmann::json(WordedStep::replyField), "replyField");
    EXPECT_EQ(nlohmann::json("writingHelp").get<WordedStep>(), WordedStep::writingHelp);
    // Names are matched by exact case: fromRaw answers none, while reading the same text from JSON
    // throws.
    EXPECT_EQ(fromRaw<WordedStep>("Move"), std::nullopt);
    EXPECT_THROW((void)nlohmann::json("Move").get<WordedStep>(), nlohmann::json::exception);
    // A number is refused although 3 is the numeric value of `undo`; only the text form is
    // accepted.
    EXPECT_THROW((void)nlohmann::json(3).get<WordedStep>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace velmo
