/*
 * Checks the triage bar in two halves. The first tests build TriageBarState values by hand and run
 * them through TriageBarLook for children, fade, animation and transition, with no model involved.
 * The fixture tests then change a real InboxModel, and in one case its to-do list, and read the
 * state back with TriageBarState::of after each change. Their steps build on one another, so an
 * earlier notice or selection is still set when a later line is checked.
 */
#include "ui/trays/triage_bar_look.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ui/inbox/inbox_todos_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/triage/undo_notice.hpp"

namespace velmo {
namespace {

using Child = TriageBarChild;

// Each row names only the fields that differ from a default TriageBarState, so the first row is
// the wholly empty state. The fade is listed apart from the children because the two can disagree:
// with canTriage and showsTodos both true the children are empty, yet isActive stays true.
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
        {"the newer to-do notice is the offer",
         {.canTriage = true, .hasUndoNotice = true, .todoUndoIsNewer = true},
         {Child::todoUndoPill, Child::selectionBar},
         true},
        {"the thread failure pill sits above the to-do one",
         {.hasTodoFailures = true, .failureTitle = "Couldn’t archive"},
         {Child::failurePill, Child::todoFailurePill},
         true},
        {"a selected to-do has its own bar, never the thread list's",
         {.canTriage = true, .showsTodos = true, .hasTodoSelection = true},
         {Child::todoSelectionBar},
         true},
        {"to-do failures alone keep the fade", {.hasTodoFailures = true}, {Child::todoFailurePill}, true},
    };
    // The trace puts the row's name in a failure message, and EXPECT rather than ASSERT lets the
    // remaining rows run after one fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = TriageBarLook::of(c.state);
        EXPECT_EQ(look.children, c.children);
        EXPECT_EQ(look.isActive, c.isActive);
    }
}

// Rows with two keys changing at once pin the order of the keys. From `undone` to a state with
// only a failure title, the undo notice goes and the failure arrives; the undo key decides, so the
// answer is the 0.15 s ease-out and not the spring. From `failed` to an action notice, the
// arriving notice outranks the departing failure and gives the spring.
TEST(TriageBarLook, TheFirstChangedKeyDecidesTheAnimation) {
    // Both curves are spelled out as numbers instead of being taken from Motion, so a change to
    // the row spring shows up here as a failure.
    const Animation spring = Animation::spring(0.25, 1);
    const Animation easeOut = Animation::easeOut(0.15);
    // The same canTriage value sits in `selection` and `undone`, so going between them changes the
    // undo key alone.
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
        // The direction matters as much as the key: swapping `before` and `after` turns an arrival
        // on the spring into a departure on the ease-out.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TriageBarLook::animation(c.before, c.after, c.reduced), c.animation);
    }

    // The process-wide switch reduces it as the view's setting does.
    const MotionSettings before = Motion::settings();
    // The call below passes false for `reduced`, so only this setting can bring about the
    // ease-out. The saved settings must go back afterwards, or later tests in the same process
    // would run with reduced motion; an EXPECT that fails does not return early, so the restore is
    // still reached.
    Motion::setSettings({.reducesMotion = true});
    EXPECT_EQ(TriageBarLook::animation(selection, undone, false), easeOut);
    Motion::setSettings(before);
}

// Insertion and removal are checked apart because they are not mirror images: a pill starts 8
// points off and transparent, but leaves without moving.
TEST(TriageBarLook, PillsRiseEightPointsUnlessMotionIsReducedAndTheSelectionBarSwitchesAtOnce) {
    for (const Child pill : {Child::failurePill, Child::undoPill, Child::noticePill}) {
        const auto rising = TriageBarLook::transition(pill, false);
        // Stops the test before the optional is dereferenced, which would be undefined for an
        // empty one.
        ASSERT_TRUE(rising);
        EXPECT_EQ(rising->insertion.offsetY, 8);
        EXPECT_EQ(rising->insertion.opacity, 0);
        EXPECT_EQ(rising->removal.offsetY, 0);  // it fades out in place
        // Reduced motion takes away the offset, not the transition itself: a value is still
        // returned.
        EXPECT_EQ(TriageBarLook::transition(pill, true)->insertion.offsetY, 0);
    }
    // An empty optional is how a child says that it has no transition.
    EXPECT_EQ(TriageBarLook::transition(Child::selectionBar, false), std::nullopt);
    EXPECT_EQ(TriageBarLook::transition(Child::todoSelectionBar, false), std::nullopt);
}

class TriageBarModel : public ListRebuildFixture {};

TEST_F(TriageBarModel, ReadsTheSelectionNoticesAndFailuresOfTheModel) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    // Three listed threads leave the state at its defaults: rows alone put nothing in the bar.
    EXPECT_EQ(TriageBarState::of(*model), TriageBarState{});

    // Without a thread-action service nothing can be triaged, whatever is selected.
    model->selectedRow.set(rowOf("m0"));
    EXPECT_FALSE(TriageBarState::of(*model).canTriage);
    // The selected row is the same as in the check above, so the service alone turns canTriage
    // from false to true.
    model->triageModel.actions = std::make_shared<ScriptedThreadActions>();
    EXPECT_TRUE(TriageBarState::of(*model).canTriage);

    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived", .startedAt = now});
    model->triageModel.actionNotice.set("Not now.");
    // The failed thread, t9, is not among the rows shown, so the heading does not depend on the
    // thread being listed.
    model->triageModel.failures.set({ThreadActionFailure{.id = "f1", .thread = {"a", "t9"}, .action = ThreadAction::archive()}});
    // Comparing the whole state also proves that the to-do fields stay false while no to-do list
    // is attached.
    EXPECT_EQ(TriageBarState::of(*model), (TriageBarState{.canTriage = true,
                                                          .hasUndoNotice = true,
                                                          .actionNotice = "Not now.",
                                                          .failureTitle = "Couldn’t archive"}));

    // Attaching a list is not enough to count as showing to-dos; its place has to be set as well.
    auto todos = storedTodoList(main.executor());
    model->todos.set(todos);
    EXPECT_FALSE(TriageBarState::of(*model).showsTodos);
    todos->place.set(TodoPlace::today);
    EXPECT_TRUE(TriageBarState::of(*model).showsTodos);
}

class TriageBarTodos : public InboxTodosFixture {};

TEST_F(TriageBarTodos, ReadsTheTodoNoticeSelectionAndFailures) {
    storeTodos({fixtureTodo("t1", 1)});
    const auto state = [this] { return TriageBarState::of(*model); };

    // Equal start times give the to-do notice; an inbox notice a millisecond later wins.
    list->toggleDone("t1");
    // Taking the start time from the notice that toggleDone made gives an exact tie without
    // depending on the clock.
    const Date started = list->undoNotice.get()->startedAt;
    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived", .startedAt = started});
    EXPECT_TRUE(state().hasUndoNotice);
    EXPECT_TRUE(state().todoUndoIsNewer);
    model->triageModel.undoNotice.set(UndoNotice{.title = "Archived", .startedAt = started + std::chrono::milliseconds(1)});
    EXPECT_FALSE(state().todoUndoIsNewer);
    // The to-do notice has not been cleared, yet a single undo pill is expected: the two offers
    // share one slot.
    EXPECT_EQ(TriageBarLook::of(state()).children, std::vector<Child>{Child::undoPill});

    // The selection counts only in a to-do place and only when it names a to-do.
    list->selectedID.set("t1");
    EXPECT_FALSE(state().hasTodoSelection);
    model->showTodoPlace(TodoPlace::todos);
    // Selected again after the place changes, so the check does not rely on the selection
    // surviving that change.
    list->selectedID.set("t1");
    EXPECT_TRUE(state().hasTodoSelection);
    // Only t1 was stored, so this id matches no to-do and the selection counts as none.
    list->selectedID.set("gone");
    EXPECT_FALSE(state().hasTodoSelection);

    list->failedIDs.set({"t1"});
    EXPECT_TRUE(state().hasTodoFailures);
}

}  // namespace
}  // namespace velmo
