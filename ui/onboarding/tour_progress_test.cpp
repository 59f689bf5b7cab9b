/*
 * Checks how a tour moves through its steps and how it is stored. Each test drives a TourProgress
 * through its own calls and then compares `current`, `completed` and the answers. Recording an
 * event marks a step but does not move the tour, so a test that wants movement calls advance, skip
 * or back afterwards. Some tests assign `current` directly to start in the middle without walking
 * there. The last two cover the JSON form: what is written, what reads back as equal, and which
 * inputs must throw.
 */
#include "ui/onboarding/tour_progress.hpp"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using ProgressStep = TourStep;
using ProgressEvent = TourEvent;

// Taken from the enum rather than written out, so the loops and comparisons below follow a change
// of the steps.
constexpr auto kAllTourSteps = allCases<TourStep>();

TEST(TourProgress, AFreshTourStartsAtMoveWithAllTenSteps) {
    const TourProgress progress;
    EXPECT_EQ(progress.current, ProgressStep::move);
    // Vectors compare element by element, so this checks the tour's order as well as which steps
    // are in it.
    EXPECT_EQ(progress.steps(), std::vector<ProgressStep>(kAllTourSteps.begin(), kAllTourSteps.end()));
    EXPECT_FALSE(progress.canGoBack());
    EXPECT_FALSE(progress.isLast());
    EXPECT_FALSE(progress.isFinished());
    EXPECT_FALSE(progress.isCurrentDone());
}

TEST(TourProgress, RecordingFinishesTheCurrentStepOnce) {
    TourProgress progress;
    EXPECT_TRUE(progress.record(ProgressEvent::movedSelection));
    EXPECT_TRUE(progress.isCurrentDone());
    // The second event answers false because `move` is already completed: the answer reports the
    // moment of finishing, not the state, which isCurrentDone gives.
    EXPECT_FALSE(progress.record(ProgressEvent::movedSelection));
    EXPECT_EQ(progress.completed, std::set<ProgressStep>{ProgressStep::move});
}

TEST(TourProgress, AStepFinishedOutOfOrderIsPassedOverLater) {
    TourProgress progress;
    // The current step is `move`, so finishing `read` is noted in `completed` but answered with
    // false.
    EXPECT_FALSE(progress.record(ProgressEvent::openedThread));
    EXPECT_TRUE(progress.completed.contains(ProgressStep::read));
    EXPECT_TRUE(progress.record(ProgressEvent::movedSelection));
    // From `move` the next step in order is `read`, already completed, so the search goes on to
    // `archive`.
    EXPECT_TRUE(progress.advance());
    EXPECT_EQ(progress.current, ProgressStep::archive);
}

TEST(TourProgress, UndoCountsOnlyOnceSomethingWasArchived) {
    TourProgress progress;
    // An undo before any archive is dropped, not remembered: `completed` stays empty, and the
    // later archive does not bring it back.
    EXPECT_FALSE(progress.record(ProgressEvent::undid));
    EXPECT_TRUE(progress.completed.empty());
    EXPECT_FALSE(progress.record(ProgressEvent::archived));
    // Still false, but for another reason: the event counts now that `archive` is completed, only
    // `undo` is not the current step. The set below shows that it was marked.
    EXPECT_FALSE(progress.record(ProgressEvent::undid));
    EXPECT_EQ(progress.completed, (std::set<ProgressStep>{ProgressStep::archive, ProgressStep::undo}));
}

TEST(TourProgress, EveryEventFinishesItsStepAndNoneFinishesWritingHelp) {
    TourProgress progress;
    // The order matters in one place: `archived` has to come before `undid`, or `undo` would be
    // missing from the set.
    for (const ProgressEvent event : {ProgressEvent::movedSelection, ProgressEvent::openedThread, ProgressEvent::archived, ProgressEvent::undid, ProgressEvent::showedSpace, ProgressEvent::snoozed,
                          ProgressEvent::startedReply, ProgressEvent::wroteReply, ProgressEvent::openedPalette}) {
        progress.record(event);
    }
    std::set<ProgressStep> allButWritingHelp(kAllTourSteps.begin(), kAllTourSteps.end());
    allButWritingHelp.erase(ProgressStep::writingHelp);
    EXPECT_EQ(progress.completed, allButWritingHelp);
    // `current` is still `move` after all those events; one advance passes over the seven
    // completed steps from `read` to `replyField`.
    EXPECT_TRUE(progress.advance());
    EXPECT_EQ(progress.current, ProgressStep::writingHelp);
    // Only `palette` follows, and it is completed, so the tour runs out here.
    EXPECT_FALSE(progress.advance());
    EXPECT_TRUE(progress.isFinished());
}

TEST(TourProgress, LeavingOutSpaceLeavesNineSteps) {
    TourProgress progress;
    progress.leaveOut(ProgressStep::space);
    // A step left out stands in both sets, `completed` and `left`; `current` stays at `move`
    // because another step was taken out.
    EXPECT_EQ(progress.completed, std::set<ProgressStep>{ProgressStep::space});
    EXPECT_EQ(progress.left, std::set<ProgressStep>{ProgressStep::space});
    EXPECT_EQ(progress.current, ProgressStep::move);
    EXPECT_EQ(progress.steps().size(), 9u);
    EXPECT_THAT(progress.steps(), testing::Not(testing::Contains(ProgressStep::space)));
    EXPECT_EQ(nlohmann::json(progress),
              nlohmann::json::parse(R"({"completed":["space"],"current":"move","left":["space"]})"));

    // Undo is followed straight by snooze, also when going back.
    progress.current = ProgressStep::snooze;
    progress.back();
    EXPECT_EQ(progress.current, ProgressStep::undo);
    EXPECT_TRUE(progress.skip());
    EXPECT_EQ(progress.current, ProgressStep::snooze);
}

TEST(TourProgress, LeavingOutTheCurrentStepMovesToTheFirstRemaining) {
    TourProgress progress;
    progress.leaveOut(ProgressStep::move);
    EXPECT_EQ(progress.current, ProgressStep::read);

    TourProgress atTheEnd;
    atTheEnd.current = ProgressStep::palette;
    atTheEnd.record(ProgressEvent::movedSelection);
    // `palette` is the last step, so nothing follows it; the fallback is the first remaining step,
    // not the next one.
    atTheEnd.leaveOut(ProgressStep::palette);
    // The first remaining step is current although it is done; the next advance passes over it.
    EXPECT_EQ(atTheEnd.current, ProgressStep::move);
    EXPECT_TRUE(atTheEnd.advance());
    EXPECT_EQ(atTheEnd.current, ProgressStep::read);

    TourProgress nothingLeft;
    // Each pass takes out the step that is current at that moment, so the first remaining one
    // takes over until none is left.
    for (const ProgressStep step : kAllTourSteps) nothingLeft.leaveOut(step);
    EXPECT_EQ(nothingLeft.current, std::nullopt);
    EXPECT_TRUE(nothingLeft.steps().empty());
    // A missing current step makes advance search from the start, but with no remaining steps that
    // finds nothing either.
    EXPECT_FALSE(nothingLeft.advance());
    EXPECT_FALSE(nothingLeft.skip());
}

TEST(TourProgress, AdvancePassesOverWhatIsDoneAndEndsWhenNothingIsLeft) {
    TourProgress progress;
    progress.current = ProgressStep::reply;
    for (const ProgressEvent event : {ProgressEvent::startedReply, ProgressEvent::wroteReply, ProgressEvent::openedPalette}) progress.record(event);
    // No event finishes `writingHelp`, so it is put in by hand to have every step from `reply` on
    // completed.
    progress.completed.insert(ProgressStep::writingHelp);
    // The steps from `move` to `snooze` are still open, yet advance does not wrap round to them
    // within the same call.
    EXPECT_FALSE(progress.advance());
    EXPECT_EQ(progress.current, std::nullopt);
    EXPECT_TRUE(progress.isCurrentDone());

    // From no current step the search starts at the beginning.
    EXPECT_TRUE(progress.advance());
    EXPECT_EQ(progress.current, ProgressStep::move);
}

TEST(TourProgress, SkipIgnoresCompletionAndEndsAtTheLastStep) {
    TourProgress progress;
    progress.record(ProgressEvent::openedThread);
    // `read` is completed, and skip stops on it all the same; advance would have gone on to
    // `archive`.
    EXPECT_TRUE(progress.skip());
    EXPECT_EQ(progress.current, ProgressStep::read);

    progress.current = ProgressStep::palette;
    EXPECT_TRUE(progress.isLast());
    EXPECT_FALSE(progress.skip());
    EXPECT_EQ(progress.current, std::nullopt);
    EXPECT_FALSE(progress.isLast());
    // Without a current step skip stays at none, while advance would start again from the
    // beginning.
    EXPECT_FALSE(progress.skip());
}

TEST(TourProgress, BackStopsAtTheFirstStepAndKeepsWhatIsDone) {
    TourProgress progress;
    progress.back();
    // Comparing whole values shows that back at the first step touches neither `current` nor the
    // two sets.
    EXPECT_EQ(progress, TourProgress());

    progress.record(ProgressEvent::movedSelection);
    progress.advance();
    EXPECT_TRUE(progress.canGoBack());
    // Going back does not reopen a step: `move` stays completed, so the next advance leads to
    // `read` again.
    progress.back();
    EXPECT_EQ(progress.current, ProgressStep::move);
    EXPECT_TRUE(progress.isCurrentDone());
    EXPECT_TRUE(progress.advance());
    EXPECT_EQ(progress.current, ProgressStep::read);
}

TEST(TourProgressJSON, WritesOnlyWhatIsSetAndReadsItBack) {
    TourProgress finished;
    finished.current = std::nullopt;
    EXPECT_EQ(nlohmann::json(finished), nlohmann::json::parse(R"({"completed":[]})"));
    // A missing "current" must be read as none, not left at the member's default `move`; otherwise
    // a finished tour would start over when loaded.
    EXPECT_EQ(nlohmann::json::parse(R"({"completed":[]})").get<TourProgress>(), finished);
    EXPECT_EQ(nlohmann::json::parse(R"({"completed":[],"current":null,"left":null})").get<TourProgress>(), finished);

    TourProgress walked;
    walked.leaveOut(ProgressStep::space);
    walked.record(ProgressEvent::movedSelection);
    walked.record(ProgressEvent::openedPalette);
    // Leads from `move` to `read`, so the round trip carries a value in all three members.
    walked.advance();
    EXPECT_EQ(nlohmann::json(walked).get<TourProgress>(), walked);
    // A step named twice collapses into one, and the order of the array does not matter, since it
    // is read into a set.
    EXPECT_EQ(nlohmann::json::parse(R"({"completed":["read","move","read"],"current":"read"})").get<TourProgress>().completed,
              (std::set<ProgressStep>{ProgressStep::move, ProgressStep::read}));
}

TEST(TourProgressJSON, AStepThatNamesNoneOrAMissingCompletedFails) {
    // In turn: a name in the wrong case, an unknown name, a number among the names, "completed"
    // missing, null, or a string instead of an array, and a top level that is no object.
    for (const char* json : {R"({"completed":["move","Move"]})", R"({"completed":[],"current":"coffee"})",
                             R"({"completed":[],"left":["space",1]})", R"({"current":"move"})",
                             R"({"completed":null})", R"({"completed":"move"})", R"([])"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW((void)nlohmann::json::parse(json).get<TourProgress>(), nlohmann::json::exception);
    }
}

}  // namespace
}  // namespace velmo
