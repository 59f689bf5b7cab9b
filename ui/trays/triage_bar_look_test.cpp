#include "ui/trays/triage_bar_look.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/triage/undo_notice.hpp"

namespace velmo {
namespace {

using Child = TriageBarChild;

TEST(TriageBarLook, StacksFailureAboveTheNoticeAboveTheSelectionBar) {
    const struct {
        const char* name;
        TriageBarState state;
        std::vector<Child> children;
        bool isActive;
    } cases[] = {
        {"nothing to show", {}, {}, false},
        {"a selection alone", {.canTriage = true}, {Child::selectionBar}, true},
        {"an action notice alone", {.actionNotice = "Not now."}, {Child::noticePill}, true},
        {"the action notice waits behind the undo offer",
         {.canTriage = true, .hasUndoNotice = true, .actionNotice = "Not now."},
         {Child::undoPill, Child::selectionBar},
         true},
        {"failures on top of everything",
         {.canTriage = true, .hasUndoNotice = true, .failureTitle = "Couldn’t archive"},
         {Child::failurePill, Child::undoPill, Child::selectionBar},
         true},
        {"a failure alone", {.failureTitle = "3 changes didn’t go through"}, {Child::failurePill}, true},
        {"a to-do place hides the selection bar but keeps the fade",
         {.canTriage = true, .showsTodos = true},
         {},
         true},
        {"a to-do place keeps the pills",
         {.canTriage = true, .showsTodos = true, .hasUndoNotice = true},
         {Child::undoPill},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = TriageBarLook::of(c.state);
        EXPECT_EQ(look.children, c.children);
        EXPECT_EQ(look.isActive, c.isActive);
    }
}

TEST(TriageBarLook, TheFirstChangedKeyDecidesTheAnimation) {
    const Animation spring = Animation::spring(0.25, 1);
    const Animation easeOut = Animation::easeOut(0.15);
    const TriageBarState selection{.canTriage = true};
    const TriageBarState undone{.canTriage = true, .hasUndoNotice = true};
    const TriageBarState noticed{.actionNotice = "Not now."};
    const TriageBarState failed{.failureTitle = "Couldn’t archive"};
    const struct {
        const char* name;
        TriageBarState before, after;
        bool reduced;
        std::optional<Animation> animation;
    } cases[] = {
        {"a selection appearing alone", {}, selection, false, std::nullopt},
        {"a selection going alone", selection, {}, false, std::nullopt},
        {"an undo offer arrives on the row spring", selection, undone, false, spring},
        {"reduced, it eases out instead", selection, undone, true, easeOut},
        {"an undo offer leaves with a quick fade", undone, selection, false, easeOut},
        {"a new notice text is a notice that appears", noticed, {.actionNotice = "Moved."}, false, spring},
        {"a notice going", noticed, {}, false, easeOut},
        {"a failure arriving", {}, failed, false, spring},
        {"a failure going", failed, {}, false, easeOut},
        {"the undo key comes first: it goes as a failure arrives",
         undone,
         {.failureTitle = "Couldn’t archive"},
         false,
         easeOut},
        {"the notice key before the failure key",
         failed,
         {.actionNotice = "Not now."},
         false,
         spring},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TriageBarLook::animation(c.before, c.after, c.reduced), c.animation);
    }

    // The process-wide switch reduces it as the view's setting does.
    const MotionSettings before = Motion::settings();
    Motion::setSettings({.reducesMotion = true});
    EXPECT_EQ(TriageBarLook::animation(selection, undone, false), easeOut);
    Motion::setSettings(before);
}

TEST(TriageBarLook, PillsRiseEightPointsUnlessMotionIsReducedAndTheSelectionBarSwitchesAtOnce) {
    for (const Child pill : {Child::failurePill, Child::undoPill, Child::noticePill}) {
        const auto rising = TriageBarLook::transition(pill, false);
        ASSERT_TRUE(rising);
        EXPECT_EQ(rising->insertion.offsetY, 8);
        EXPECT_EQ(rising->insertion.opacity, 0);
        EXPECT_EQ(rising->removal.offsetY, 0);  // it fades out in place
        EXPECT_EQ(TriageBarLook::transition(pill, true)->insertion.offsetY, 0);
    }
    EXPECT_EQ(TriageBarLook::transition(Child::selectionBar, false), std::nullopt);
}

class TriageBarModel : public ListRebuildFixture {};

TEST_F(TriageBarModel, ReadsTheSelectionNoticesAndFailuresOfTheModel) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    EXPECT_EQ(TriageBarState::of(*model), TriageBarState{});

    // Without a thread-action service nothing can be triaged, whatever is selected.
    model->selectedRow.set(rowOf("m0"));
    EXPECT_FALSE(TriageBarState::of(*model).canTriage);
    model->triageModel.actions = std::make_shared<ScriptedThreadActions>();
    EXPECT_TRUE(TriageBarState::of(*model).canTriage);

    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived", .startedAt = now});
    model->triageModel.actionNotice.set("Not now.");
    model->triageModel.failures.set({ThreadActionFailure{.id = "f1", .thread = {"a", "t9"}, .action = ThreadAction::archive()}});
    EXPECT_EQ(TriageBarState::of(*model), (TriageBarState{.canTriage = true,
                                                          .hasUndoNotice = true,
                                                          .actionNotice = "Not now.",
                                                          .failureTitle = "Couldn’t archive"}));

    auto todos = storedTodoList(main.executor());
    model->todos.set(todos);
    EXPECT_FALSE(TriageBarState::of(*model).showsTodos);
    todos->place.set(TodoPlace::today);
    EXPECT_TRUE(TriageBarState::of(*model).showsTodos);
}

}  // namespace
}  // namespace velmo
