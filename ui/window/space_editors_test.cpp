/*
 * Runs the undo and redo stacks first with plain handlers, then through the space editors
 * installed on an inbox model's hooks. The editor tests change a space through the model or one of
 * its hooks, drain the manual main executor where a save or a thread action is pending, and
 * compare the menu titles, the sidebar and what the scripted store, source and actions recorded.
 * Both fixtures make the model before the editors, which install themselves on its hooks, and drop
 * the editors before the model. The three editors share one undo manager, so changes of different
 * kinds land on the same stacks.
 */
#include "ui/window/space_editors.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/inbox/space_editing_fixture.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

// Two handlers that register each other stand in for a change and its reversal. Starting from one
// undo, the stacks go from undo [back] to redo [forward] to undo [back] and to redo [forward]
// again, so three steps run back, forward, back.
TEST(UndoManager, ARegistrationWhileUndoingIsTheRedoAndANewChangeDropsTheRedo) {
    UndoManager undo;
    int target = 0;
    std::vector<std::string> ran;
    // Each side registers the other, as the space editors do.
    std::function<void()> forward;
    // It captures forward by reference, so it can be written before forward has a body. The copy
    // that goes on the stack is taken when back runs, by which time forward must have been
    // assigned.
    std::function<void()> back = [&] {
        ran.push_back("back");
        undo.registerUndo(&target, forward);
        undo.setActionName("Thing");
    };
    forward = [&] {
        ran.push_back("forward");
        undo.registerUndo(&target, back);
        undo.setActionName("Thing");
    };
    undo.registerUndo(&target, back);
    undo.setActionName("Thing");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Thing");
    EXPECT_FALSE(undo.canRedo());
    // An empty stack has no name to add, so the title is the verb alone.
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo");

    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Thing");
    undo.redo();
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(ran, (std::vector<std::string>{"back", "forward", "back"}));

    // A new change outside undo and redo: what was undone can no longer be redone.
    undo.registerUndo(&target, [] {});
    // The undo just before left forward on the redo stack. The registration above came outside
    // undo and redo, so it cleared that stack.
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    undo.redo();  // nothing left to redo: the plain change registered no redo
    EXPECT_FALSE(undo.canUndo());

    undo.registerUndo(&target, back);
    undo.undo();
    ASSERT_TRUE(undo.canRedo());
    // The handler's registration during the undo went to the redo stack under the same target, so
    // withdrawing the target has to empty both stacks and not just the undo one.
    undo.removeAllActions(&target);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());
}

// Three listed spaces with fixed ids and order. Only s1 is given a tint, plum, and its icon is
// mail; the tests below take these as the values that an undo must bring back.
class SpaceEditorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = store,
            .mainExecutor = main.executor(),
        });
        // A fixed id lets a test look up the space it creates.
        model->triageModel.makeSpaceID = [] { return std::string("new"); };
        SidebarSnapshot snapshot;
        snapshot.spaces = {{"s1", "Work", Icon::mail, SpaceTint::plum, 0}, {"s2", "Home", Icon::label},
                           {"s3", "Travel", Icon::send}};
        model->applySidebarSnapshot(std::move(snapshot));
        editors = std::make_unique<SpaceEditors>(model, &undo);
    }
    void TearDown() override {
        // The editors go while the model and the undo manager still exist, because they empty the
        // model's hooks and withdraw their registrations on the way out. Work still queued is
        // drained last.
        editors.reset();
        model.reset();
        main.runUntilNoWork();
    }

    std::vector<std::string> order() const {
        std::vector<std::string> ids;
        for (const auto& space : model->sidebar->spaces) ids.push_back(space.id);
        return ids;
    }
    // Null when the sidebar does not list the id. The pointer leads into the model's current list,
    // so look the space up again after each change instead of keeping it.
    const SpaceSummary* space(const std::string& id) const {
        for (const auto& listed : model->sidebar->spaces) {
            if (listed.id == id) return &listed;
        }
        return nullptr;
    }
    // Builds the commands afresh on each call, so the ids tell which of the two stacks holds
    // something at that moment.
    std::vector<std::string> commandIDs() const {
        std::vector<std::string> ids;
        for (const auto& command : editors->icons().undoCommands()) ids.push_back(command.id);
        return ids;
    }

    ManualMainExecutor main;
    std::shared_ptr<SavingSpaceEditing> store = std::make_shared<SavingSpaceEditing>();
    std::shared_ptr<InboxModel> model;
    // Declared before the editors, which keep a plain pointer to it: members are destroyed in
    // reverse order, so it outlives them even if TearDown did not run.
    UndoManager undo;
    std::unique_ptr<SpaceEditors> editors;
};

TEST_F(SpaceEditorsTest, ANewSpaceFromTheEditorIsRemovedByUndoAndSavedAgainWhole) {
    model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
    main.runUntilIdle();
    model->triageModel.setSpaceName("Receipts");
    model->triageModel.setSpaceRuleText("from ann@x.com");
    model->triageModel.saveSpace();
    main.runUntilIdle();
    ASSERT_EQ(store->saved.size(), 1U);
    // Kept as a copy so that the redo's save can be compared with the whole first edit, rules
    // included, and not only by name.
    const SpaceEdit made = store->saved[0];
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo New Space");
    EXPECT_EQ(commandIDs(), (std::vector<std::string>{"app.undo"}));

    undo.undo();
    main.runUntilIdle();
    EXPECT_EQ(space("new"), nullptr);
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo New Space");
    // The one undo has been run and its reversal sits on the redo stack, so the palette swaps one
    // command for the other.
    EXPECT_EQ(commandIDs(), (std::vector<std::string>{"app.redo"}));

    undo.redo();
    main.runUntilIdle();
    ASSERT_EQ(store->saved.size(), 2U);
    EXPECT_EQ(store->saved[1], made);
    EXPECT_EQ(store->saved[1].rules, (std::vector<SpaceRuleSummary>{{SpaceRuleSummary::Kind::sender, "ann@x.com"}}));
    ASSERT_NE(space("new"), nullptr);
    EXPECT_EQ(space("new")->name, "Receipts");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo New Space");
    EXPECT_FALSE(undo.canRedo());
}

// A space named in the add-to-space tray puts the chosen threads under its Gmail label. Undoing it
// takes the label off them before the space goes from the store (the label is found through the
// space), and redoing it puts them back once the space is stored again.
class NewSpaceUndoTest : public ListRebuildFixture {
protected:
    // Keeps hold of the source and the actions, unlike the fixture above, so that a test can
    // decide when a thread action is answered and see what happened before and after it.
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = source,
            .actions = actions,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = [this] { return now; },
            .actionClock = [this] { return now; },
            .spaceEditing = store,
            .mainExecutor = main.executor(),
        });
        model->triageModel.makeSpaceID = [] { return std::string("made"); };
        editors = std::make_unique<SpaceEditors>(model, &undo);
        show({stack(StackKind::mustSee, {"t1", "t2"})});
        // The stack shows t1 and t2 but only t1 is selected, so a label call that named t2 as well
        // would fail the thread checks.
        model->selectRow(rowOf("t1"), false);
    }
    void TearDown() override {
        actions->finishAll();
        editors.reset();
        ListRebuildFixture::TearDown();
    }
    [[nodiscard]] bool listsMade() const {
        for (const auto& space : model->sidebar->spaces) {
            if (space.id == "made") return true;
        }
        return false;
    }
    // Answers the call made `index`-th as done for t1.
    void answer(std::size_t index) {
        // A call that was never made makes at() throw, which fails the test. The receipt's id
        // follows the index, so answer(1) reports "r1".
        const ThreadAction action = actions->calls.at(index).action;
        actions->answer(index, ThreadActionOutcome::done({"r" + std::to_string(index), action, {{"a", "t1"}}, now}));
        main.runUntilIdle();
    }

    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<ScriptedThreadActions> actions = std::make_shared<ScriptedThreadActions>();
    std::shared_ptr<SavingSpaceEditing> store = std::make_shared<SavingSpaceEditing>();
    UndoManager undo;
    std::unique_ptr<SpaceEditors> editors;
};

// Three thread calls are expected in turn: 0 adds the label for the new space, 1 removes it for
// the undo, 2 adds it again for the redo. Each is answered by hand, which exposes the state in
// between.
TEST_F(NewSpaceUndoTest, UndoTakesTheLabelOffItsThreadsBeforeTheSpaceGoesAndRedoPutsItBack) {
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    model->triageModel.beginNamingSpace();
    model->triageModel.newSpaceName.set("Clients");
    model->triageModel.makeNamedSpace();
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 1U);
    EXPECT_EQ(actions->calls[0].action, ThreadAction::addToSpace("made"));
    answer(0);
    ASSERT_EQ(undo.undoMenuItemTitle(), "Undo New Space");

    undo.undo();
    main.runUntilIdle();
    // The sidebar drops the space at once, while its removal from the source waits for call 1 to
    // be answered.
    EXPECT_FALSE(listsMade());
    ASSERT_EQ(actions->calls.size(), 2U);
    EXPECT_EQ(actions->calls[1].action, ThreadAction::removeFromSpace("made"));
    EXPECT_EQ(actions->calls[1].threads, (std::vector<ThreadID>{{"a", "t1"}}));
    EXPECT_TRUE(source->removedSpaces.empty());
    answer(1);
    EXPECT_EQ(source->removedSpaces, std::vector<std::string>{"made"});
    EXPECT_FALSE(model->triageModel.undoNotice.get()) << "the undo's own change offers no undo of its own";

    undo.redo();
    main.runUntilIdle();
    EXPECT_TRUE(listsMade());
    // One save from making the space and one from the redo.
    ASSERT_EQ(store->saved.size(), 2U);
    ASSERT_EQ(actions->calls.size(), 3U);
    EXPECT_EQ(actions->calls[2].action, ThreadAction::addToSpace("made"));
    EXPECT_EQ(actions->calls[2].threads, (std::vector<ThreadID>{{"a", "t1"}}));
    answer(2);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo New Space");
}

TEST_F(SpaceEditorsTest, AnEditedNameUndoneSavesTheOldSpace) {
    // The tint and the domain rule never change here. They are present so that comparing whole
    // edits shows that the undo saves everything back, not the name alone.
    const SpaceEdit before{"s1", "Work", Icon::mail, SpaceTint::plum, {{SpaceRuleSummary::Kind::domain, "x.com"}}};
    SpaceEdit after = before;
    after.name = "Office";
    model->triageModel.reapplySpaceEdit(after);
    // The hook expects a save that the model has already made, so the edit is applied first and
    // the hook is then called by hand. Passing a previous edit is what makes the title "Edit
    // Space" and not "New Space".
    model->triageModel.onSaveSpace(before, after, {});
    main.runUntilIdle();
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Edit Space");

    undo.undo();
    main.runUntilIdle();
    // Must stop the test here if nothing was saved, since back() on an empty vector is undefined.
    ASSERT_FALSE(store->saved.empty());
    EXPECT_EQ(store->saved.back(), before);
    EXPECT_EQ(space("s1")->name, "Work");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Edit Space");
    undo.redo();
    main.runUntilIdle();
    EXPECT_EQ(store->saved.back(), after);
    EXPECT_EQ(space("s1")->name, "Office");
}

TEST_F(SpaceEditorsTest, IconAndColourChangesUndoAndRedoButUnchangedOrUnknownOnesRegisterNothing) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases share one model and one undo manager, so they come before the real changes: a
    // registration left by one would show up in the next.
    for (const Case& test : {
             Case{"the icon it has", [&] { model->onChooseIcon(Icon::mail, "s1"); }},
             Case{"the colour it has", [&] { model->onChooseTint(SpaceTint::plum, "s1"); }},
             Case{"an icon for an unknown space", [&] { model->onChooseIcon(Icon::trash, "gone"); }},
             Case{"the first space up", [&] { model->sidebarItems.askToMoveSpace("s1", true); }},
             Case{"the last space down", [&] { model->sidebarItems.askToMoveSpace("s3", false); }},
         }) {
        SCOPED_TRACE(test.what);
        test.change();
        EXPECT_FALSE(undo.canUndo());
        EXPECT_EQ(order(), (std::vector<std::string>{"s1", "s2", "s3"}));
    }

    model->onChooseIcon(Icon::trash, "s1");
    EXPECT_EQ(space("s1")->icon, Icon::trash);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Change Icon");
    model->onChooseTint(SpaceTint::sage, "s1");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Change Icon Colour");
    undo.undo();
    // Newest first: the colour goes back to plum while the icon is still trash, and the second
    // undo then restores mail.
    EXPECT_EQ(space("s1")->tint, SpaceTint::plum);
    undo.undo();
    EXPECT_EQ(space("s1")->icon, Icon::mail);
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Change Icon");
    undo.redo();
    EXPECT_EQ(space("s1")->icon, Icon::trash);
    // Redoing the icon registered a new undo, but a registration made during a redo leaves the
    // redo stack alone, so the colour undone earlier can still be redone.
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Change Icon Colour");
}

TEST_F(SpaceEditorsTest, AMoveUndoneAndRedoneEndsInTheOrderAfterTheMove) {
    // False moves down, so s1 changes places with s2.
    model->sidebarItems.askToMoveSpace("s1", false);
    const std::vector<std::string> moved{"s2", "s1", "s3"};
    EXPECT_EQ(order(), moved);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Move Space");
    undo.undo();
    EXPECT_EQ(order(), (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Move Space");
    undo.redo();
    EXPECT_EQ(order(), moved);
}

TEST_F(SpaceEditorsTest, ThePaletteOffersUndoFirstThenRedoWithTheirKeysAndRunsThem) {
    EXPECT_TRUE(commandIDs().empty());
    model->onChooseIcon(Icon::trash, "s1");
    model->onChooseIcon(Icon::send, "s1");
    // The icon went from mail to trash to send and is now back at trash, leaving one action on
    // each stack and so both commands on offer.
    undo.undo();
    const std::vector<PaletteCommand> commands = editors->icons().undoCommands();
    ASSERT_EQ(commands.size(), 2U);
    EXPECT_EQ(commands[0].id, "app.undo");
    EXPECT_EQ(commands[0].title, "Undo Change Icon");
    EXPECT_EQ(commands[0].key, "Ctrl+Z");
    EXPECT_EQ(commands[0].group, PaletteGroup::app);
    EXPECT_EQ(commands[1].id, "app.redo");
    EXPECT_EQ(commands[1].key, "Ctrl+Shift+Z");
    commands[1].run();
    EXPECT_EQ(space("s1")->icon, Icon::send);
    // The command was built when the only undo led back to mail, yet it ends at trash: it runs
    // whichever undo is newest when it is run, here the one that the redo just registered.
    commands[0].run();
    EXPECT_EQ(space("s1")->icon, Icon::trash);

    // Commands kept after the editors went do nothing, and the editors took their actions along.
    const std::vector<PaletteCommand> kept = editors->icons().undoCommands();
    // One undo and one redo are pending at this point, so both checks below depend on the editors
    // withdrawing them.
    editors.reset();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    for (const auto& command : kept) command.run();
    // Withdrawing an action does not run it, so the icon stays as the last command left it.
    EXPECT_EQ(space("s1")->icon, Icon::trash);
    EXPECT_FALSE(static_cast<bool>(model->onChooseIcon));
}

}  // namespace
}  // namespace velmo
