/*
 * Runs the focus logic without a model or a toolkit: each test feeds it changes and compares the
 * calls it returns, in order, with the expected ones. The table covers moves between fields, one
 * fresh object per case, and the tests after it follow longer sequences on one object. Nothing
 * carries the returned calls out, so a test states by hand, through the model helper, what the
 * model would say at each moment.
 */
#include "ui/todos/todo_pane_focus.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo {
namespace {

using FocusField = TodoPaneFocus::Field;

using PaneCalls = std::vector<TodoPaneFocus::Call>;

// The parent is the same for all, since the focus logic reads only a step's id and title.
Todo step(std::string id, std::optional<std::string> title) {
    Todo made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.parentID = "t1";
    return made;
}

const std::vector<Todo> kSteps{step("s1", "Buy milk"), step("s2", std::nullopt)};

// The default title equals the one the tests start from, so leaving an untouched title field puts
// the same text back. No new step is set; cases that need one add it themselves.
TodoPaneFocus::Model model(std::optional<FocusField> editing, std::string title = "Plan trip") {
    return {.title = std::move(title), .editing = std::move(editing)};
}

// One row of the table: run drives the object and leaves the calls to be checked in its second
// argument. The defaults at the end describe a pane whose title was not typed into and which holds
// no step drafts.
struct ProtocolCase {
    const char* name;
    std::function<void(TodoPaneFocus&, PaneCalls&)> run;
    std::optional<FocusField> focus;
    PaneCalls calls;
    std::string titleDraft = "Plan trip";
    std::map<std::string, std::string> stepDrafts{};
};

TEST(TodoPaneFocus, ProtocolTable) {
    const std::vector<ProtocolCase> cases{
        {"editing turning to note leaves the focus alone",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             // The calls of this first move are overwritten by the next line, so the empty list
             // expected below is the answer to the note alone.
             calls = f.focusChanged(FocusField::title(), model(std::nullopt));
             calls = f.editingChanged(kSteps, model(FocusField::note()));
         },
         FocusField::title(),
         {}},
        {"editing turning to a step seeds its draft and moves the focus",
         [](TodoPaneFocus& f, PaneCalls& calls) { calls = f.editingChanged(kSteps, model(FocusField::step("s1"))); },
         FocusField::step("s1"),
         {},
         "Plan trip",
         {{"s1", "Buy milk"}}},
        {"a step without a title or not found is seeded empty",
         [](TodoPaneFocus& f, PaneCalls& calls) { calls = f.editingChanged(kSteps, model(FocusField::step("gone"))); },
         FocusField::step("gone"),
         {},
         "Plan trip",
         {{"gone", ""}}},
        {"title to a step renames first, then begins the step",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             (void)f.focusChanged(FocusField::title(), model(std::nullopt));
             // Now differs from the text the field began with, which is what makes leaving it a
             // rename.
             f.typeTitle("Plan the trip");
             // The model still has the title as its field, so it must be told of the step. Moving
             // the keyboard this way seeds no draft, hence none is expected.
             calls = f.focusChanged(FocusField::step("s1"), model(FocusField::title()));
         },
         FocusField::step("s1"),
         {TodoPaneFocus::RenameTodo{"Plan the trip"}, TodoPaneFocus::EndEditing{FocusField::title()},
          TodoPaneFocus::BeginEditing{FocusField::step("s1")}},
         "Plan the trip"},
        {"leaving the new-step field with a draft adds it and closes the row",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             (void)f.editingChanged(kSteps, model(FocusField::newStep()));
             auto m = model(FocusField::newStep());
             // The spaces do not make it blank. The commit call carries no text, only whether the
             // row stays open, so trimming is not tested here.
             m.newStep = TodoPaneState::NewStep{.title = " Eggs "};
             calls = f.focusChanged(std::nullopt, m);
         },
         std::nullopt,
         {TodoPaneFocus::CommitNewStep{false}, TodoPaneFocus::EndEditing{FocusField::newStep()}}},
        {"leaving the new-step field blank only ends the editing",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             (void)f.editingChanged(kSteps, model(FocusField::newStep()));
             auto m = model(FocusField::newStep());
             // A newline counts as blank just like a space, so no commit is expected.
             m.newStep = TodoPaneState::NewStep{.title = " \n"};
             calls = f.focusChanged(std::nullopt, m);
         },
         std::nullopt,
         {TodoPaneFocus::EndEditing{FocusField::newStep()}}},
        {"a new to-do id starts with empty drafts", [](TodoPaneFocus&, PaneCalls&) {}, std::nullopt, {}},
        {"the model moving the editing away from the title commits the typed draft",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             (void)f.editingChanged(kSteps, model(FocusField::title()));
             f.typeTitle("Plan it");
             // The typed title is saved although the model no longer edits that field; only a new
             // step depends on that. With no next field there is no begin call.
             calls = f.editingChanged(kSteps, model(std::nullopt));
         },
         std::nullopt,
         {TodoPaneFocus::RenameTodo{"Plan it"}, TodoPaneFocus::EndEditing{FocusField::title()}},
         "Plan it"},
        {"a step draft left elsewhere is saved and dropped",
         [](TodoPaneFocus& f, PaneCalls& calls) {
             (void)f.focusChanged(FocusField::step("s1"), model(std::nullopt));
             // The first keystroke records "Buy milk" as the seed, so the draft differs from it
             // and leaving gives a rename.
             f.typeStep(kSteps[0], "Buy oat milk");
             calls = f.focusChanged(FocusField::title(), model(FocusField::step("s1")));
         },
         FocusField::title(),
         {TodoPaneFocus::RenameStep{"s1", "Buy oat milk"}, TodoPaneFocus::EndEditing{FocusField::step("s1")},
          TodoPaneFocus::BeginEditing{FocusField::title()}}},
    };
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no draft or focus carries over from the one before.
        TodoPaneFocus focus("Plan trip");
        PaneCalls calls;
        c.run(focus, calls);
        EXPECT_EQ(focus.focus(), c.focus);
        // Compares the kind, content and order of the calls, so a rename after the end of the
        // editing would fail.
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(focus.titleDraft(), c.titleDraft);
        EXPECT_EQ(focus.stepDrafts(), c.stepDrafts);
    }
}

TEST(TodoPaneFocus, TitleDraftKeepsWhatIsTypedAndDropsWhatIsCancelled) {
    TodoPaneFocus focus("Plan trip");
    // Escape after typing: the stored title back, nothing saved.
    (void)focus.focusChanged(FocusField::title(), model(std::nullopt));
    focus.typeTitle("Plan");
    // The draft is reset before the field is left, so "Plan" never turns into a rename and only
    // the end call remains.
    EXPECT_EQ(focus.cancelTitle("Plan trip", model(FocusField::title())), (PaneCalls{TodoPaneFocus::EndEditing{FocusField::title()}}));
    EXPECT_EQ(focus.titleDraft(), "Plan trip");
    // Return with the text unchanged: no rename.
    (void)focus.focusChanged(FocusField::title(), model(std::nullopt));
    EXPECT_EQ(focus.focusChanged(std::nullopt, model(FocusField::title())),
              (PaneCalls{TodoPaneFocus::EndEditing{FocusField::title()}}));
    // A change of the stored title reaches the draft only while the field lacks the keyboard.
    focus.titleChanged("Plan a trip");
    EXPECT_EQ(focus.titleDraft(), "Plan a trip");
    (void)focus.focusChanged(FocusField::title(), model(std::nullopt, "Plan a trip"));
    focus.typeTitle("Typed");
    focus.titleChanged("From the cloud");
    // The synced title does not replace what is being typed.
    EXPECT_EQ(focus.titleDraft(), "Typed");
}

TEST(TodoPaneFocus, TitleOrStepSyncedInWhileFocusedButUntouchedSurvivesTheBlur) {
    TodoPaneFocus focus("Plan trip");
    (void)focus.focusChanged(FocusField::title(), model(std::nullopt));
    focus.titleChanged("Synced title");
    // The draft is still "Plan trip", as it was when the field took the keyboard, so there is no
    // rename, and the draft then takes the title the model gives.
    EXPECT_EQ(focus.focusChanged(std::nullopt, model(FocusField::title(), "Synced title")),
              (PaneCalls{TodoPaneFocus::EndEditing{FocusField::title()}}));
    EXPECT_EQ(focus.titleDraft(), "Synced title");

    // A step seeded by the model, renamed elsewhere while its field holds the keyboard.
    (void)focus.editingChanged(kSteps, model(FocusField::step("s1")));
    // Draft and seed are both "Buy milk", so leaving the field ends the editing without writing
    // that text back.
    EXPECT_EQ(focus.focusChanged(std::nullopt, model(FocusField::step("s1"))),
              (PaneCalls{TodoPaneFocus::EndEditing{FocusField::step("s1")}}));
    (void)focus.editingChanged(kSteps, model(FocusField::step("s1")));
    // The step passed in has the new title, but the draft is compared with its seed and not with
    // that title. Both are "Buy milk", so no rename undoes the change.
    EXPECT_EQ(focus.submitStep(step("s1", "Renamed elsewhere")),
              (PaneCalls{TodoPaneFocus::BeginEditing{FocusField::step("s1")}, TodoPaneFocus::BeginNewStep{}}));
}

TEST(TodoPaneFocus, StepReturnSavesAnErasedOrTypedDraftAndEscapeDropsIt) {
    TodoPaneFocus focus("Plan trip");
    (void)focus.focusChanged(FocusField::step("s1"), model(std::nullopt));
    // An empty text is a draft like any other: it differs from "Buy milk" and is saved as an empty
    // title.
    focus.typeStep(kSteps[0], "");
    EXPECT_EQ(focus.submitStep(kSteps[0]), (PaneCalls{TodoPaneFocus::RenameStep{"s1", ""},
                                                  TodoPaneFocus::BeginEditing{FocusField::step("s1")},
                                                  TodoPaneFocus::BeginNewStep{}}));
    EXPECT_TRUE(focus.stepDrafts().empty());

    // Submitting left the focus on s1 and dropped the draft, so this keystroke begins a new one,
    // and the escape below still has a field to leave.
    focus.typeStep(kSteps[0], "Buy bread");
    EXPECT_EQ(focus.stepText(kSteps[0]), "Buy bread");
    EXPECT_EQ(focus.cancelStep("s1", model(FocusField::step("s1"))), (PaneCalls{TodoPaneFocus::EndEditing{FocusField::step("s1")}}));
    // With the draft dropped, the text falls back to the stored title.
    EXPECT_EQ(focus.stepText(kSteps[0]), "Buy milk");
    EXPECT_EQ(focus.focus(), std::nullopt);
}

}  // namespace
}  // namespace velmo
