#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_list_model_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using PaneField = TodoPaneState::Field;

// Long enough in the fixture's time to look at the mail line before the lookup answers; the test
// then advances the clock by the same amount.
constexpr Duration kPaneLookupDelay = 50ms;

// The address is the one of the account start() sets up.
Todo paneLinked(std::string id, std::optional<std::string> title, std::string threadID,
                std::optional<std::string> subjectLocal = std::nullopt) {
    return fixtureLinked("me@example.com", std::move(id), std::move(title), std::move(threadID), std::move(subjectLocal));
}

// Steps of `parent` in the order given: "<parent>.1", "<parent>.2" ..., at the keys given (none
// for an unkeyed step).
std::vector<Todo> paneSteps(const std::string& parent, const std::vector<std::optional<double>>& keys) {
    std::vector<Todo> steps;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // The key 0 given here is replaced on the next line, which can also leave the step without
        // one.
        Todo step = fixtureStep(parent, parent + "." + std::to_string(k + 1), 0);
        step.sortKey = keys[k];
        steps.push_back(std::move(step));
    }
    return steps;
}

// Tests reach the model through `list`; the helpers below cover the set-up, the waiting and
// reading the notice.
class TodoListPane : public TodoListFixture {
protected:
    // The model over the saved to-dos in the To-dos place, once their book shows; the user's
    // account is me@example.com.
    void start(std::vector<Todo> todos, std::shared_ptr<TodoThreadLookup> lookup = nullptr) {
        std::size_t topLevel = 0;
        for (const Todo& todo : todos) topLevel += todo.parentID ? 0 : 1;
        save(std::move(todos));
        list = makeList(std::move(lookup));
        // Set before observing starts, so no announcement is missed.
        list->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        list->setAccounts({AccountSummary{.id = "a1", .email = "me@example.com"}});
        list->place.set(TodoPlace::todos);
        list->startObserving();
        // The to-dos handed in must be open, or the sizes never match. A failed ASSERT here leaves
        // this helper but not the calling test.
        ASSERT_TRUE(reaches([&] { return list->stored.open.size() == topLevel; }));
    }
    void select(const std::string& id) { list->selectedID.set(id); }
    // An empty overlay means the local changes have come back from the store. Until then
    // storedTodo() could still read the older version.
    void settle() { ASSERT_TRUE(reaches([&] { return list->overlay.empty(); })); }
    // The placeholder lets a test compare notices even when there has been none yet.
    [[nodiscard]] std::string noticeTitle() const {
        return list->undoNotice.get() ? list->undoNotice.get()->title : std::string("(none)");
    }
    // Two notices can share a title, such as two moves in a row; the id tells whether a new one
    // came.
    [[nodiscard]] std::string noticeID() const {
        return list->undoNotice.get() ? list->undoNotice.get()->id : std::string("(none)");
    }
    [[nodiscard]] std::vector<std::string> stepIDs(const std::string& parent) const {
        std::vector<std::string> ids;
        for (const Todo& step : list->steps(parent)) ids.push_back(step.id);
        return ids;
    }
    // The id must exist, as the result is dereferenced without a check.
    [[nodiscard]] std::optional<double> keyOf(const std::string& id) const { return list->todo(id)->sortKey; }
    // Types the title into a freshly opened new-step row and commits it.
    std::optional<std::string> addStep(const std::string& title, bool keepsRowOpen = false) {
        // Ignored by the model when no row is open, so beginNewStep() or a row kept open has to
        // come first.
        list->setNewStepTitle(title);
        return list->commitNewStep(keepsRowOpen);
    }

    // The announced texts in order, so a test can count how often one came.
    std::vector<std::string> announced;
};

// New steps

TEST_F(TodoListPane, ANewStepGoesToTheEndOrRightAfterTheStepUnderTheKeyboard) {
    std::vector<Todo> todos = {fixtureTodo("empty", 1), fixtureTodo("end", 2), fixtureTodo("first", 3),
                               fixtureTodo("last", 4), fixtureTodo("open", 5)};
    // Each case gets a to-do of its own, so a step added for one does not shift the keys of the
    // next.
    for (const char* parent : {"end", "first", "last"}) {
        for (Todo& step : paneSteps(parent, {1, 2, 3})) todos.push_back(std::move(step));
    }
    for (Todo& step : paneSteps("open", {1, 2})) todos.push_back(std::move(step));
    start(todos);

    select("empty");
    list->beginNewStep();
    EXPECT_EQ(list->pane->editing, PaneField::newStep());
    EXPECT_TRUE(list->pane->hasKeyboard);
    // The blanks and the line break around the title are trimmed before it is stored.
    const std::optional<std::string> made = addStep("  Buy stamps \n");
    ASSERT_TRUE(made);
    EXPECT_EQ(keyOf(*made), 1.0) << "the first step";
    EXPECT_EQ(list->todo(*made)->title, "Buy stamps");
    EXPECT_EQ(list->todo(*made)->parentID, "empty");
    EXPECT_EQ(noticeTitle(), "Step added");
    EXPECT_EQ(list->pane->stepID, made);
    EXPECT_EQ(list->pane->newStep, std::nullopt) << "the row closes";
    EXPECT_EQ(list->pane->editing, std::nullopt);

    const struct {
        const char* parent;
        std::optional<std::string> underKeyboard;
        double key;
    } cases[] = {{"end", std::nullopt, 4}, {"first", "first.1", 1.5}, {"last", "last.3", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        select(c.parent);
        // Editing a step puts the keyboard on it, and beginNewStep() takes its place from there.
        if (c.underKeyboard) list->beginEditing(PaneField::step(*c.underKeyboard));
        list->beginNewStep();
        const std::optional<std::string> id = addStep("Next");
        ASSERT_TRUE(id);
        EXPECT_EQ(keyOf(*id), c.key);
    }

    // The row kept open puts each step right after the one before.
    select("open");
    list->beginEditing(PaneField::step("open.1"));
    list->beginNewStep();
    const std::optional<std::string> second = addStep("Second", true);
    ASSERT_TRUE(second);
    EXPECT_EQ(list->pane->newStep, (TodoPaneState::NewStep{.after = second}));
    EXPECT_EQ(list->pane->editing, PaneField::newStep());
    // No beginNewStep() in between: the commit before left the row open, pointing at the step just
    // made.
    const std::optional<std::string> third = addStep("Third", true);
    ASSERT_TRUE(third);
    // Halfway between 1 and 2 is 1.5, and halfway between 1.5 and 2 is 1.75, so "open.2" need not
    // be touched.
    EXPECT_EQ(keyOf(*second), 1.5);
    EXPECT_EQ(keyOf(*third), 1.75);
    EXPECT_EQ(stepIDs("open"), (std::vector<std::string>{"open.1", *second, *third, "open.2"}));

    // A title of blanks closes the row and adds nothing.
    const std::string before = noticeID();
    // The row is still open from "Third", so this goes through the blank-title path and not the
    // one for a closed row.
    EXPECT_EQ(addStep(" \t "), std::nullopt);
    EXPECT_EQ(list->pane->newStep, std::nullopt);
    EXPECT_EQ(list->pane->editing, std::nullopt);
    EXPECT_EQ(stepIDs("open").size(), 4u);
    EXPECT_EQ(noticeID(), before) << "no notice";
    EXPECT_EQ(list->commitNewStep(false), std::nullopt) << "no row open";

    settle();
    // Read from the store after settling, which shows that the key was saved and not just
    // displayed.
    EXPECT_EQ(storedTodo(*third)->sortKey, 1.75);
    EXPECT_EQ(storedTodo(*made)->parentID, "empty");
}

// Moves

TEST_F(TodoListPane, MovesKeyTheStepBetweenItsNeighboursOrRenumberWhenNoKeyFits) {
    // The next double after 1.0. Nothing lies strictly between the two, so a step moved there
    // forces the renumbering.
    const double justAbove = std::nextafter(1.0, 2.0);
    const struct {
        // Also the to-do's id and the prefix of its steps' ids, so names must differ from each
        // other.
        const char* name;
        std::vector<std::optional<double>> keys;
        // Applied to the steps "<name>.1" ...
        std::function<void(TodoListModel&, const std::string&)> move;
        std::vector<int> order;  // the steps' numbers afterwards
        // Holds just the keys worth checking. Moving the first of 1, 2, 3 to index 1 puts it
        // between 2 and 3, hence 2.5; moving it to index 9 is clamped to the end, hence 4.
        std::map<int, std::optional<double>> keysAfter;
        // Empty when the move must do nothing. With three equal keys of 1 the renumbering gives 1,
        // 2, 3 and the first step already has its number, so two steps are listed; three unkeyed
        // ones are listed in full.
        std::set<int> changed;
    } cases[] = {
        {"third to the top", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".3", 0); },
         {3, 1, 2}, {{3, 0}}, {3}},
        {"first to the end", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".1", 9); },
         {2, 3, 1}, {{1, 4}}, {1}},
        {"first to index 1", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".1", 1); },
         {2, 1, 3}, {{1, 2.5}}, {1}},
        {"first up", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepBy(p + ".1", -1); },
         {1, 2, 3}, {}, {}},
        {"last down", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepBy(p + ".3", 1); },
         {1, 2, 3}, {}, {}},
        {"second down", {1, 2, 3}, [](TodoListModel& m, const std::string& p) { m.moveStepBy(p + ".2", 1); },
         {1, 3, 2}, {{2, 4}}, {2}},
        {"two unkeyed, second to the top", {std::nullopt, std::nullopt},
         [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".2", 0); }, {2, 1}, {{2, -1}, {1, std::nullopt}},
         {2}},
        {"three unkeyed, third between", {std::nullopt, std::nullopt, std::nullopt},
         [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".3", 1); }, {1, 3, 2}, {{1, 1}, {3, 2}, {2, 3}},
         {1, 2, 3}},
        {"equal keys, third between", {1, 1, 1}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".3", 1); },
         {1, 3, 2}, {{1, 1}, {3, 2}, {2, 3}}, {2, 3}},
        {"no midpoint left", {1, justAbove, 5},
         [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".3", 1); }, {1, 3, 2}, {{1, 1}, {3, 2}, {2, 3}},
         {2, 3}},
        {"first dragged onto the third", {1, 2, 3},
         [](TodoListModel& m, const std::string& p) { m.moveStepBefore(p + ".1", p + ".3"); }, {2, 1, 3}, {{1, 2.5}}, {1}},
        {"third dragged onto the first", {1, 2, 3},
         [](TodoListModel& m, const std::string& p) { m.moveStepBefore(p + ".3", p + ".1"); }, {3, 1, 2}, {{3, 0}}, {3}},
        {"dragged onto itself", {1, 2, 3},
         [](TodoListModel& m, const std::string& p) { m.moveStepBefore(p + ".2", p + ".2"); }, {1, 2, 3}, {}, {}},
        {"dropped on no step", {1, 2, 3},
         [](TodoListModel& m, const std::string& p) { m.moveStepBefore(p + ".1", std::nullopt); }, {2, 3, 1}, {{1, 4}}, {1}},
        {"an unknown step", {1, 2}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p + ".9", 0); }, {1, 2}, {}, {}},
        {"a to-do given as the step", {1, 2}, [](TodoListModel& m, const std::string& p) { m.moveStepTo(p, 1); }, {1, 2}, {},
         {}},
    };
    std::vector<Todo> todos;
    // Gives each to-do its own creation stamp.
    std::int64_t created = 1;
    for (const auto& c : cases) {
        todos.push_back(fixtureTodo(c.name, created++));
        for (Todo& step : paneSteps(c.name, c.keys)) todos.push_back(std::move(step));
    }
    start(todos);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string parent = c.name;
        const std::string before = noticeID();
        // Taken before the move, to compare the update times and, for a move without effect, the
        // whole list.
        const std::vector<Todo> old = list->steps(parent);
        c.move(*list, parent);
        std::vector<std::string> order;
        for (int number : c.order) order.push_back(parent + "." + std::to_string(number));
        EXPECT_EQ(stepIDs(parent), order);
        // A step that should stay unkeyed is expected as an empty optional, not as 0, although 0
        // is what the move counts it as.
        for (const auto& [number, key] : c.keysAfter) EXPECT_EQ(keyOf(parent + "." + std::to_string(number)), key);
        // Covers moves to the place the step already has, as well as ids that are unknown or
        // belong to a to-do.
        if (c.changed.empty()) {
            EXPECT_EQ(noticeID(), before) << "no change, no notice";
            EXPECT_EQ(list->steps(parent), old);
            continue;
        }
        EXPECT_EQ(noticeTitle(), "Step moved");
        std::set<std::string> changed;
        // The notice keeps the earlier version of each step it can bring back, so its ids are the
        // steps the commit changed.
        for (const auto& [id, previous] : list->undoNotice.get()->previous) changed.insert(id);
        std::set<std::string> expected;
        for (int number : c.changed) expected.insert(parent + "." + std::to_string(number));
        EXPECT_EQ(changed, expected) << "one change list with only the steps whose key changed";
        for (const Todo& step : old) {
            // A step outside the expected set must not even get a new update time.
            if (!expected.contains(step.id)) EXPECT_EQ(list->todo(step.id)->updatedAt, step.updatedAt);
        }
    }

    // One undo puts the whole renumbered order back.
    list->undo();
    EXPECT_EQ(stepIDs("dropped on no step"),
              (std::vector<std::string>{"dropped on no step.1", "dropped on no step.2", "dropped on no step.3"}));
    settle();
    EXPECT_EQ(storedTodo("three unkeyed, third between.3")->sortKey, 2.0);
    // Its key was 1 and its number is 1, so the renumbering passed it over.
    EXPECT_EQ(storedTodo("equal keys, third between.1")->updatedAt, Timestamp{1}) << "never written again";
}

// Renames, checks and removals

TEST_F(TodoListPane, StepsAreRenamedCheckedOffAndRemovedWithTheirNotices) {
    std::vector<Todo> todos = {fixtureTodo("t", 1)};
    for (Todo& step : paneSteps("t", {1, 2, 3})) todos.push_back(std::move(step));
    start(todos);
    select("t");

    list->renameStep("t.1", "  Call the bank ");
    EXPECT_EQ(list->todo("t.1")->title, "Call the bank");
    EXPECT_EQ(noticeTitle(), "Step renamed");
    std::string before = noticeID();
    // Three calls that must return before the commit: the title is the same after trimming, the id
    // has no parent, the id is not known.
    list->renameStep("t.1", "Call the bank");
    list->renameStep("t", "A to-do is no step");
    list->renameStep("nobody", "x");
    EXPECT_EQ(noticeID(), before) << "its own title, a to-do and an unknown id change nothing";
    EXPECT_EQ(list->todo("t")->title, "Do t");

    list->toggleStepDone("t.2");
    EXPECT_EQ(noticeTitle(), "Step done");
    // The completion time is the fixture's current stamp, which can be compared exactly.
    EXPECT_EQ(list->todo("t.2")->completedAt, stampNow());
    EXPECT_EQ(stepIDs("t"), (std::vector<std::string>{"t.1", "t.2", "t.3"})) << "a done step keeps its place";
    // The same call reverses itself: it looks at completedAt to decide which way to go.
    list->toggleStepDone("t.2");
    EXPECT_EQ(noticeTitle(), "Step open again");
    EXPECT_EQ(list->todo("t.2")->completedAt, std::nullopt);

    // Nothing but blanks and a line break: a step renamed to nothing is removed, unlike a to-do,
    // which keeps its title.
    list->renameStep("t.3", " \n ");
    EXPECT_EQ(noticeTitle(), "Step removed");
    EXPECT_EQ(stepIDs("t"), (std::vector<std::string>{"t.1", "t.2"}));
    settle();
    // The removed step is still in the store with a deletion time; it has left the list on show.
    EXPECT_TRUE(storedTodo("t.3")->deletedAt) << "kept as a tombstone for sync";
    EXPECT_EQ(storedTodo("t.1")->title, "Call the bank");
}

// Removes from the middle, then the end, then the last one left, as each picks the next step under
// the keyboard differently.
TEST_F(TodoListPane, RemovingTheStepUnderTheKeyboardMovesItToTheStepTakingItsPlace) {
    std::vector<Todo> todos = {fixtureTodo("t", 1)};
    for (Todo& step : paneSteps("t", {1, 2, 3})) todos.push_back(std::move(step));
    start(todos);
    select("t");

    list->beginEditing(PaneField::step("t.2"));
    list->removeStep("t.2");
    // "t.2" was at index 1, and after its removal "t.3" is there.
    EXPECT_EQ(list->pane->stepID, "t.3") << "the following step";
    // removeStep() changes stepID and not the editing itself, so this checks that the pane lets go
    // of a field whose step has left the list.
    EXPECT_EQ(list->pane->editing, std::nullopt) << "the removed step's editing ends";
    EXPECT_EQ(noticeTitle(), "Step removed");
    list->removeStep("t.3");
    // "t.3" was at index 1 of two. One step is left, so the index is cut to 0.
    EXPECT_EQ(list->pane->stepID, "t.1") << "the new last step";
    list->removeStep("t.1");
    EXPECT_EQ(list->pane->stepID, std::nullopt) << "back on the to-do";
    // The keyboard stays in the pane although no step is left to hold it.
    EXPECT_TRUE(list->pane->hasKeyboard);
    EXPECT_TRUE(list->steps("t").empty());
}

TEST_F(TodoListPane, TheToDoIsRenamedOnlyToATitleOtherThanTheShownOne) {
    auto lookup = std::make_shared<KnownTodoThreads>();
    const ThreadSummary invoice = fixtureThread("a1", "th1", "Invoice");
    lookup->known = {{invoice.id, invoice}};
    start({fixtureTodo("own", 1), paneLinked("linked", std::nullopt, "th1")}, lookup);
    // The linked to-do has no title of its own and shows the subject, so the thread must be there
    // before "Invoice" can count as its shown title.
    ASSERT_TRUE(reaches([&] { return list->threads->contains("linked"); }));

    const std::string before = noticeID();
    // The shown title as it is, the same with blanks around it, blanks alone and an empty text.
    for (const char* title : {"Do own", "  Do own\n", "   ", ""}) list->renameTodo("own", title);
    list->renameTodo("linked", "Invoice");
    list->renameTodo("nobody", "Title");
    EXPECT_EQ(noticeID(), before) << "the shown title, one from the thread's subject, and blanks change nothing";
    // Confirming the subject must not turn it into a stored title.
    EXPECT_EQ(list->todo("linked")->title, std::nullopt);

    list->renameTodo("own", " Call Ann \n");
    EXPECT_EQ(noticeTitle(), "Renamed");
    EXPECT_EQ(list->todo("own")->title, "Call Ann");
    list->renameTodo("linked", "Pay it");
    EXPECT_EQ(list->todo("linked")->title, "Pay it");
    settle();
    EXPECT_EQ(storedTodo("own")->title, "Call Ann");
}

// The keyboard

TEST_F(TodoListPane, TheKeyboardMovesThroughTheStepsAndBackToTheToDo) {
    std::vector<Todo> todos = {fixtureTodo("t", 1), fixtureTodo("bare", 2)};
    for (Todo& step : paneSteps("t", {1, 2})) todos.push_back(std::move(step));
    start(todos);

    select("bare");
    list->focusPane();
    // The whole pane state is kept, so the comparison below would catch a change in a field not
    // named here.
    const TodoPaneState bare = list->pane.get();
    EXPECT_TRUE(bare.hasKeyboard);
    list->moveStepFocus(true);
    list->moveStepFocus(false);
    EXPECT_EQ(list->pane.get(), bare) << "no steps, nothing happens";

    select("t");
    EXPECT_TRUE(list->pane->hasKeyboard) << "a new selection keeps the keyboard in the pane";
    list->moveStepFocus(true);
    EXPECT_EQ(list->pane->stepID, "t.1");
    list->moveStepFocus(true);
    // There are two steps, so this third move down has nowhere to go.
    list->moveStepFocus(true);
    EXPECT_EQ(list->pane->stepID, "t.2") << "the last step stays";
    // From "t.2" up to "t.1", then off the steps; one more move up below changes nothing.
    list->moveStepFocus(false);
    list->moveStepFocus(false);
    EXPECT_EQ(list->pane->stepID, std::nullopt) << "up from the first step is the to-do";
    list->moveStepFocus(false);
    EXPECT_EQ(list->pane->stepID, std::nullopt);

    list->beginEditing(PaneField::title());
    // An end reported for a field that is not being edited, as can happen when the editing has
    // already passed to another.
    list->endEditing(PaneField::note());
    EXPECT_EQ(list->pane->editing, PaneField::title()) << "only the field being edited ends";
    list->endEditing(PaneField::title());
    EXPECT_EQ(list->pane->editing, std::nullopt);

    list->beginEditing(PaneField::step("t.2"));
    list->leavePane();
    EXPECT_FALSE(list->pane->hasKeyboard);
    EXPECT_EQ(list->pane->stepID, std::nullopt);
    EXPECT_EQ(list->pane->editing, std::nullopt);

    // Without a to-do place there is no pane to move in.
    list->place.set(std::nullopt);
    EXPECT_EQ(list->paneEntry(), std::nullopt);
    list->focusPane();
    list->beginNewStep();
    EXPECT_FALSE(list->pane->hasKeyboard);
    EXPECT_EQ(list->pane->newStep, std::nullopt);
}

// The note

TEST_F(TodoListPane, OneNoteEditGivesOneNoticeWhoseUndoBringsBackTheNoteAsItWas) {
    Todo noted = fixtureTodo("n", 1);
    noted.note = "Old";
    start({noted, fixtureTodo("other", 2)});
    select("n");

    list->beginNoteEditing("n");
    EXPECT_EQ(list->pane->editing, PaneField::note());
    list->updateNote("n", "Old, new");
    // A second change, so that undo has an in-between version it must not stop at.
    list->updateNote("n", "Old, newer");
    EXPECT_EQ(list->entry("n")->todo.note, "Old, newer") << "shown at once";
    EXPECT_EQ(list->undoNotice.get(), std::nullopt) << "no notice while typing";
    // Settled before the edit ends, so the stored text can only come from the typing itself.
    settle();
    EXPECT_EQ(storedTodo("n")->note, "Old, newer") << "written at once";
    list->endNoteEditing("n");
    EXPECT_EQ(noticeTitle(), "Note saved");
    EXPECT_EQ(std::count(announced.begin(), announced.end(), "Note saved"), 1);
    EXPECT_EQ(list->pane->noteBefore, std::nullopt);
    EXPECT_EQ(list->pane->editing, std::nullopt);

    list->undo();
    // Back to the note from before the edit, not to "Old, new": the commit used the snapshot from
    // beginNoteEditing().
    EXPECT_EQ(list->entry("n")->todo.note, "Old");
    settle();
    EXPECT_EQ(storedTodo("n")->note, "Old");
}

TEST_F(TodoListPane, ANoteTypedBackToWhatItWasOrLeftByAnotherSelectionShowsNoNotice) {
    start({fixtureTodo("n", 1), fixtureTodo("other", 2)});
    select("n");

    // Typed without beginNoteEditing, as an editor that reports only its text would.
    list->updateNote("n", "Draft");
    // updateNote() took the snapshot itself, from the version that had no note.
    EXPECT_TRUE(list->pane->noteBefore);
    settle();
    EXPECT_EQ(storedTodo("n")->note, "Draft") << "the version between was saved";
    // The to-do began without a note. An empty text counts as the same, so ending the edit finds
    // nothing to announce.
    list->updateNote("n", "");
    list->endNoteEditing("n");
    EXPECT_EQ(list->undoNotice.get(), std::nullopt);
    settle();
    // The emptied note is stored as absent, not as an empty string.
    EXPECT_EQ(storedTodo("n")->note, std::nullopt);

    list->beginNoteEditing("n");
    list->updateNote("n", "Typed");
    select("other");
    EXPECT_EQ(list->pane->noteBefore, std::nullopt) << "the selection change drops the snapshot";
    // With the snapshot gone this returns before the commit; the text was already saved while
    // typing.
    list->endNoteEditing("n");
    EXPECT_EQ(list->undoNotice.get(), std::nullopt);
    EXPECT_EQ(list->entry("n")->todo.note, "Typed") << "the typed note stays";

    // An unknown id and an unchanged text both return early.
    list->updateNote("nobody", "x");
    list->updateNote("n", "Typed");
    EXPECT_EQ(list->undoNotice.get(), std::nullopt);
}

// The linked mail

TEST_F(TodoListPane, TheMailLineNamesTheFoundThreadOrSaysItIsMissing) {
    auto lookup = std::make_shared<KnownTodoThreads>(sleep, kPaneLookupDelay);
    // An empty subject, to bring up the "(no subject)" text.
    const ThreadSummary blank = fixtureThread("a1", "th1", "");
    ThreadSummary invoice = fixtureThread("a1", "th2", "Invoice");
    // The user's own address comes first on purpose: the sender shown must be Ann.
    invoice.participants = {{"Me", "me@example.com"}, {"Ann", "ann@example.com"}};
    lookup->known = {{blank.id, blank}, {invoice.id, invoice}};
    // "gone1" and "gone2" are not among the known threads. The difference between them is the
    // subject kept with "lunch", which gives its line something to show before the lookup.
    start({paneLinked("blank", "Blank", "th1"), paneLinked("invoice", "Pay", "th2"), paneLinked("lunch", "Lunch", "gone1", "Lunch plans"),
           paneLinked("fresh", "Fresh", "gone2"), fixtureTodo("plain", 1)},
          lookup);

    // The entry is dereferenced, so the ids used here must be in the book.
    const auto line = [&](const std::string& id) { return list->mailLine(*list->entry(id)); };
    using Line = TodoListModel::MailLine;
    EXPECT_EQ(line("fresh"), (Line{"Mail not on this computer yet", true})) << "before the first lookup";
    EXPECT_EQ(line("lunch"), (Line{"Lunch plans", true})) << "the row's source text";
    // The thread is known to the lookup, but its answer has not come yet, so the mail still counts
    // as missing.
    EXPECT_EQ(line("invoice"), (Line{"Mail not on this computer yet", true}));
    EXPECT_EQ(line("plain"), std::nullopt);

    // Lets the delayed lookup finish without real waiting.
    time.advance(kPaneLookupDelay);
    ASSERT_TRUE(reaches([&] { return list->hasLookedUpThreads.get(); }));
    EXPECT_EQ(line("blank"), (Line{"(no subject)", false}));
    EXPECT_EQ(line("invoice"), (Line{"Ann \u00B7 Invoice", false}));
    // A mail whose subject was kept is now said to be gone, while one without is still said not to
    // have arrived.
    EXPECT_EQ(line("lunch"), (Line{"Mail no longer here", true}));
    EXPECT_EQ(line("fresh"), (Line{"Mail not on this computer yet", true}));
    // firstLine is left at its empty default, as the thread has no snippet text to show.
    EXPECT_EQ(list->paneMail(*list->entry("invoice")), (TodoPaneMail{.sender = "Ann", .subject = "Invoice"}));
    EXPECT_EQ(list->paneMail(*list->entry("lunch")), std::nullopt);

    std::vector<std::optional<ThreadSummary>> shown;
    // Records what the reading column is told to show, including an empty value for nothing.
    list->showThread = [&](std::optional<ThreadSummary> thread) { shown.push_back(std::move(thread)); };
    select("invoice");
    EXPECT_TRUE(list->openPaneMail());
    select("lunch");
    EXPECT_FALSE(list->openPaneMail());
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->id, invoice.id);
    EXPECT_EQ(shown[1], std::nullopt) << "a missing mail closes the reading column";
}

// Runs snippets with different line breaks through paneMail(), as the function that picks the line
// is private to the model's source.
TEST_F(TodoListPane, TheFirstLineIsTheSnippetsFirstNonEmptyLineTrimmedOfSpacesAndTabs) {
    start({paneLinked("m", "Mail", "th1")});
    const struct {
        const char* name;
        std::string snippet;
        // What must remain after trimming. For "\r\n \t \nLater text" the first two breaks enclose
        // an empty line; the next line has blanks in it, so it is chosen and trims to nothing. The
        // search does not go on to "Later text".
        std::string firstLine;
    } cases[] = {
        {"blank lines first", "\n\n  Hello  \nWorld", "Hello"},
        {"a line of spaces and tabs", "\r\n \t \nLater text", ""},
        {"carriage returns", "\r\rOne\rTwo", "One"},
        {"vertical tab and form feed", "\v\fTab\tbed\t\vNext", "Tab\tbed"},
        {"next line", "\u0085 Next line \u0085", "Next line"},
        {"line and paragraph separators", "\u2028\u2029Para\u2029", "Para"},
        {"no break at all", " Only ", "Only"},
        {"empty", "", ""},
        {"only breaks", "\n\r\n\u2028", ""},
        {"no-break space is trimmed, a mark kept", "\u00A0caf\u00E9\u00A0", "caf\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadSummary thread = fixtureThread("a1", "th1", "Subject");
        thread.snippet = c.snippet;
        // Puts the thread straight into the model under the to-do's id, so no lookup has to run
        // for each case.
        list->threads.set({{"m", thread}});
        const std::optional<TodoPaneMail> mail = list->paneMail(*list->entry("m"));
        // Even an empty snippet gives a mail, with an empty first line; nothing at all would mean
        // the thread was not found.
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->firstLine, c.firstLine);
        EXPECT_EQ(mail->sender, std::nullopt);
    }
}

}  // namespace
}  // namespace velmo
