/*
 * Checks how the structure card's rows are listed, focused, ticked, renamed, added and moved. Most
 * tests use card(), which makes a model over Work and Personal plus numbered suggestions, so the
 * expected ids can be written out by hand. The tests call the model's methods directly, without
 * keys, and read the result from its plan, its observable fields, storage->saved and announced. A
 * rename in progress and a step other than structure get checks of their own, as both make the
 * model refuse edits.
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
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> structureRowIDs(const std::vector<PlannedSpace>& rows) {
    std::vector<std::string> ids;
    for (const PlannedSpace& row : rows) ids.push_back(row.id);
    return ids;
}

// The structure card over the spaces Work and Personal and `suggestions` custom suggestions
// "s1", "s2" ... named "Idea 1", "Idea 2" ...; none ticked.
OnboardingState structureOfWorkAndPersonal(std::size_t suggestions = 0) {
    OnboardingState state = cardState(OnboardingStep::structure);
    state.editPlan([suggestions](OnboardingPlan& plan) {
        std::vector<PlannedSpace> more;
        for (std::size_t n = 1; n <= suggestions; ++n) {
            more.push_back(PlannedSpace::make("s" + std::to_string(n), "Idea " + std::to_string(n), Icon::label,
                                              PlannedSpace::Custom{}));
        }
        plan = OnboardingPlan({PlannedSpace::make("work", "Work", Icon::mailbox, PlannedSpace::Purpose{}),
                               PlannedSpace::make("personal", "Personal", Icon::mail, PlannedSpace::Purpose{})},
                              plan.defaults, std::move(more));
    });
    return state;
}

struct OnboardingStructureTest : OnboardingModelTest {
    // A model on the card over Work, Personal and `suggestions` suggestions, focus and saves
    // as the card found them.
    std::shared_ptr<OnboardingModel> card(std::size_t suggestions = 0) {
        return make(structureOfWorkAndPersonal(suggestions));
    }
};

TEST_F(OnboardingStructureTest, ListsSixSuggestionsAndTheTickedOnesBeyondThemUntilAllAreAsked) {
    const auto model = card(9);
    // s8 lies past the six listed by default, so only its tick brings it in. That leaves s7 and s9
    // hidden, hence the count of 2.
    model->toggleTick("s8");
    EXPECT_THAT(structureRowIDs(model->visibleSuggestions()), ElementsAre("s1", "s2", "s3", "s4", "s5", "s6", "s8"));
    EXPECT_EQ(model->hiddenSuggestionCount(), 2u);
    EXPECT_THAT(structureRowIDs(model->structureRows()),
                ElementsAre("work", "personal", "s1", "s2", "s3", "s4", "s5", "s6", "s8"));

    model->showAllSuggestions();
    EXPECT_THAT(structureRowIDs(model->visibleSuggestions()),
                ElementsAre("s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"));
    EXPECT_EQ(model->hiddenSuggestionCount(), 0u);

    // Exactly six suggestions is the limit at which nothing is hidden yet.
    EXPECT_EQ(card(6)->hiddenSuggestionCount(), 0u);
}

TEST_F(OnboardingStructureTest, MovesTheFocusWithinTheRowsAndShowsItsRing) {
    const struct {
        const char* name;
        std::optional<std::string> focused;
        int offset;
        std::string expected;
    } cases[] = {
        {"down with nothing focused", std::nullopt, 1, "work"},
        {"up with nothing focused", std::nullopt, -1, "s2"},
        {"down from a row no longer listed", "gone", 1, "work"},
        {"down at the last row", "s2", 1, "s2"},
        {"up at the first row", "work", -1, "work"},
        {"down two", "work", 2, "s1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = card(2);
        // Set directly, without a check of the id, so that a focus on a missing row can be tried
        // as well. It must behave like no focus at all.
        model->focusedSpace.set(c.focused);
        // The rows are work, personal, s1 and s2. A move past either end stays at the end, and
        // down two from work, index 0, lands on index 2, s1.
        model->moveFocus(c.offset);
        EXPECT_EQ(*model->focusedSpace, c.expected);
        EXPECT_TRUE(*model->showsSpaceFocus);
    }

    OnboardingState empty = cardState(OnboardingStep::structure);
    empty.editPlan([](OnboardingPlan& plan) { plan = OnboardingPlan({}, plan.defaults, {}); });
    const auto model = make(empty);
    // With no rows there is nothing to focus, and moveFocus returns before it turns the ring on.
    model->moveFocus(1);
    EXPECT_EQ(*model->focusedSpace, std::nullopt);
    EXPECT_FALSE(*model->showsSpaceFocus);
}

TEST_F(OnboardingStructureTest, ATickIsSavedAndAnnouncedAndFocusesItsRow) {
    const auto model = card(1);
    model->toggleTick("s1");
    EXPECT_TRUE(model->plan().isTicked("s1"));
    EXPECT_EQ(*model->focusedSpace, "s1");
    EXPECT_EQ(storage->saved.back(), *model->state);
    model->toggleTick("work");
    EXPECT_FALSE(model->plan().isTicked("work"));
    // Work and Personal start ticked. With Idea 1 ticked and Work unticked, Personal and Idea 1
    // are the two that count.
    EXPECT_EQ(model->primaryTitle(), "Use 2 spaces");
    EXPECT_THAT(announced, ElementsAre("Idea 1, ticked", "Work, not ticked"));
}

TEST_F(OnboardingStructureTest, ADoubleClickLeavesTheRowWithItsTickFromBeforeAndInRename) {
    const struct {
        const char* name;
        std::string row;
        std::vector<Duration> clicksAfter;  // the waits before each click through the tick
        bool ticked;
        std::vector<std::string> announced;
    } cases[] = {
        {"both clicks toggled an unticked row", "s1", {0ms, 200ms}, false, {"Idea 1, ticked", "Idea 1, not ticked"}},
        {"only the first click toggled it", "s1", {0ms}, false, {"Idea 1, ticked"}},
        {"both clicks toggled a ticked row", "work", {0ms, 300ms}, true, {"Work, not ticked", "Work, ticked"}},
        // 0.6 s on, the second click remembers the tick the first gave, which the double click keeps.
        {"the second click came 0.6 s later", "s1", {0ms, 600ms}, true, {"Idea 1, ticked", "Idea 1, not ticked"}},
        {"no click went through the tick", "s1", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by the cases, so the lines of the last one must go before the next.
        announced.clear();
        const auto model = card(1);
        for (const Duration wait : c.clicksAfter) {
            // The wait decides whether toggleTick still remembers the click before. At 200 or 300
            // ms it keeps the tick from before both clicks; at 600 ms it starts a new memory.
            clock.advance(wait);
            model->toggleTick(c.row);
        }
        model->renameOnDoubleClick(c.row);
        EXPECT_EQ(model->plan().isTicked(c.row), c.ticked);
        EXPECT_EQ(*model->renamingSpace, c.row);
        EXPECT_EQ(*model->renameText, c.row == "work" ? "Work" : "Idea 1");
        // Only the clicks are announced. When one click ticked the row, the double click takes
        // that tick back without a line of its own.
        EXPECT_EQ(announced, c.announced);
    }
}

TEST_F(OnboardingStructureTest, TheDeleteKeyUnticksOnlyATickedFocusedRow) {
    const auto model = card(1);
    model->focusedSpace.set("s1");
    // Delete can only untick: on an unticked row it must not toggle, speak or save.
    model->untickFocused();
    EXPECT_FALSE(model->plan().isTicked("s1"));
    EXPECT_THAT(announced, IsEmpty());
    EXPECT_THAT(storage->saved, IsEmpty());

    model->focusedSpace.set("work");
    model->startRename(std::nullopt);
    // With a rename open the key leaves the tick alone, and works again once the rename is
    // cancelled.
    model->untickFocused();
    EXPECT_TRUE(model->plan().isTicked("work"));

    model->cancelRename();
    model->untickFocused();
    EXPECT_FALSE(model->plan().isTicked("work"));
    EXPECT_THAT(announced, ElementsAre("Work, not ticked"));
}

TEST_F(OnboardingStructureTest, AClickOnAnotherRowCommitsTheRenameAndOneOnTheRowInRenameDoesNothing) {
    const auto model = card(1);
    model->startRename("work");
    model->renameText.set("Day job");
    // A click on the row being renamed neither ends the rename nor changes the tick, and the draft
    // isn't saved yet.
    model->toggleTick("work");
    EXPECT_EQ(*model->renamingSpace, "work");
    EXPECT_TRUE(model->plan().isTicked("work"));
    EXPECT_THAT(storage->saved, IsEmpty());

    // A click elsewhere first commits the draft as the name, then ticks the clicked row and gives
    // it the focus.
    model->toggleTick("s1");
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_EQ(model->plan().spaces.front().name, "Day job");
    EXPECT_TRUE(model->plan().isTicked("s1"));
    EXPECT_EQ(*model->focusedSpace, "s1");
}

TEST_F(OnboardingStructureTest, RenameStartsOnTheGivenOrFocusedRowWithItsName) {
    const auto model = card(1);
    model->focusedSpace.set(std::nullopt);
    model->startRename(std::nullopt);
    EXPECT_EQ(*model->renamingSpace, std::nullopt);

    // An unknown id still takes the focus, but there is no row whose name could be edited, so no
    // rename starts.
    model->startRename("gone");
    EXPECT_EQ(*model->focusedSpace, "gone");
    EXPECT_EQ(*model->renamingSpace, std::nullopt);

    model->focusedSpace.set("s1");
    model->startRename(std::nullopt);
    EXPECT_EQ(*model->renamingSpace, "s1");
    EXPECT_EQ(*model->renameText, "Idea 1");

    // Blanks keep the name and end the rename.
    model->renameText.set(" \t ");
    model->commitRename();
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_EQ(model->plan().suggestions().front().name, "Idea 1");
}

TEST_F(OnboardingStructureTest, AnAddedSpaceOpensInRenameUnlessThePlanIsFull) {
    const auto model = card();
    model->startRename("personal");
    model->renameText.set("Home");
    // Adding commits the name typed for Personal before the new space takes over the rename.
    model->addSpace();
    EXPECT_EQ(model->plan().spaces[1].name, "Home");
    ASSERT_EQ(model->plan().spaces.size(), 3u);
    const std::string added = model->plan().spaces.back().id;
    EXPECT_EQ(model->plan().spaces.back().name, "New space");
    EXPECT_EQ(*model->focusedSpace, added);
    EXPECT_EQ(*model->renamingSpace, added);
    EXPECT_EQ(*model->renameText, "");

    const auto full = make(structureWithTicks(12));
    const std::optional<std::string> focused = *full->focusedSpace;
    // Twelve ticked spaces fill the plan. addSpace then returns before it touches the focus or the
    // rename.
    full->addSpace();
    EXPECT_EQ(full->plan().spaces.size(), 12u);
    EXPECT_EQ(*full->renamingSpace, std::nullopt);
    EXPECT_EQ(*full->focusedSpace, focused);
}

TEST_F(OnboardingStructureTest, MovesSpacesButNotWhileARenameRuns) {
    const auto model = card(2);
    model->focusedSpace.set("work");
    // Work is already first, so the move changes no order, yet it shows the ring.
    model->moveFocusedSpace(-1);
    EXPECT_THAT(structureRowIDs(model->plan().spaces), ElementsAre("work", "personal"));
    EXPECT_TRUE(*model->showsSpaceFocus);

    model->moveFocusedSpace(1);
    EXPECT_THAT(structureRowIDs(model->plan().spaces), ElementsAre("personal", "work"));
    EXPECT_EQ(*model->focusedSpace, "work");

    // The first suggestion moved up joins the spaces, and takes the focus.
    model->moveSpaceBy("s1", -1);
    EXPECT_THAT(structureRowIDs(model->plan().spaces), ElementsAre("personal", "work", "s1"));
    EXPECT_EQ(*model->focusedSpace, "s1");

    // A dropped row leaves the focus where it was.
    model->moveSpaceTo("s2", 0);
    EXPECT_THAT(structureRowIDs(model->plan().spaces), ElementsAre("s2", "personal", "work", "s1"));
    EXPECT_EQ(*model->focusedSpace, "s1");

    const std::vector<PlannedSpace> before = model->plan().spaces;
    model->startRename("work");
    // All three ways to move a space are refused during a rename. moveSpaceBy must not take the
    // focus either, so it stays on work, where startRename put it.
    model->moveFocusedSpace(-1);
    model->moveSpaceBy("personal", 1);
    model->moveSpaceTo("s1", 0);
    EXPECT_THAT(model->plan().spaces, ElementsAreArray(before));
    EXPECT_EQ(*model->focusedSpace, "work");
}

TEST_F(OnboardingStructureTest, EditsOffTheStructureCardChangeNothing) {
    OnboardingState tour = structureOfWorkAndPersonal(1);
    // The plan is the same as on the card and only the step differs, so it is the step that makes
    // the calls do nothing.
    tour.step = OnboardingStep::tour;
    const auto model = make(tour);
    model->toggleTick("s1");
    model->moveSpaceBy("work", 1);
    model->addSpace();
    model->startRename("work");
    EXPECT_EQ(*model->state, tour);
    EXPECT_EQ(*model->renamingSpace, std::nullopt);
    EXPECT_THAT(storage->saved, IsEmpty());
}

}  // namespace
}  // namespace velmo
