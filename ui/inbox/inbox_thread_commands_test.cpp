// The inbox's palette commands on threads: opening, closing, expanding, replying, triage and redo.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/inbox_commands_fixture.hpp"

namespace velmo {
namespace {

using ThreadCommands = InboxCommandsFixture;

// The ids among opening, closing and expanding.
std::vector<std::string> threadFamily(const std::vector<PaletteCommand>& commands) {
    // Keeps the order of the list, so the comparisons below check order as well as presence, while
    // reply and triage commands in the same list are ignored.
    std::vector<std::string> made;
    for (const auto& each : commands) {
        if (each.id == "thread.open" || each.id == "thread.close" || each.id == "thread.expand") made.push_back(each.id);
    }
    return made;
}

TEST_F(ThreadCommands, OpenCloseAndExpandFollowTheSelectionAndTheOpenThread) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    EXPECT_TRUE(threadFamily(model->threadCommands()).empty()) << "nothing selected or open";

    // Selecting a row does not open its thread, so close is missing, yet expand is already
    // offered.
    model->selectedRow.set(rowOf("m0"));
    auto commands = model->threadCommands();
    EXPECT_EQ(threadFamily(commands), (std::vector<std::string>{"thread.open", "thread.expand"}));
    // Points into commands, so it may be used only until that list is assigned again after the
    // run.
    const PaletteCommand* open = command(commands, "thread.open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->title, "Open thread");
    EXPECT_EQ(open->key, "Enter");
    EXPECT_EQ(open->group, PaletteGroup::thread);
    EXPECT_EQ(open->scope, PaletteCommand::Scope::thread);
    EXPECT_EQ(command(commands, "thread.expand")->key, "Shift+Enter");
    EXPECT_EQ(command(commands, "thread.expand")->title, "Expand thread");

    // The open thread is checked without running the loop, so opening has to take effect within
    // the call.
    open->run();
    ASSERT_TRUE(model->openThread.get());
    EXPECT_EQ(model->openThread.get()->id.threadID, "m0");
    commands = model->threadCommands();
    EXPECT_EQ(threadFamily(commands), (std::vector<std::string>{"thread.close", "thread.expand"}))
        << "the selected row is the open thread";
    EXPECT_EQ(command(commands, "thread.close")->key, "Esc");

    // The selection moves on while m0 stays open: open now refers to m1 and close to m0.
    model->selectedRow.set(rowOf("m1"));
    EXPECT_EQ(threadFamily(model->threadCommands()),
              (std::vector<std::string>{"thread.open", "thread.close", "thread.expand"}));

    // The temporary list lives until the end of the statement, long enough to find the command and
    // run it.
    command(model->threadCommands(), "thread.expand")->run();
    ASSERT_TRUE(model->isReadingExpanded.get());
    // Kept under a name because collapse points into it and is read in later statements.
    const auto expanded = model->threadCommands();
    const PaletteCommand* collapse = command(expanded, "thread.expand");
    ASSERT_NE(collapse, nullptr);
    EXPECT_EQ(collapse->title, "Collapse thread");

    command(model->threadCommands(), "thread.close")->run();
    EXPECT_FALSE(model->isReadingExpanded.get()) << "the first close leaves expanded reading";
}

TEST_F(ThreadCommands, OutgoingMailFoundBySearchExpandsOnlyBesideAnOpenThread) {
    ThreadSummary outgoing = thread("o0", now - std::chrono::hours(1));
    outgoing.match = SearchMatch{.outgoingID = "draft-1"};
    show({section(StackKind::mustSee, {outgoing, thread("m1", now - std::chrono::hours(2))})});
    // Nothing is open here, so expanding would depend on the selected row alone. An ordinary row
    // allows that, as the test above shows, but a match on outgoing mail does not.
    model->selectedRow.set(rowOf("o0"));
    EXPECT_FALSE(offers(model->threadCommands(), "thread.expand"));

    // The selection stays on o0; the open thread m1 is what makes expanding possible.
    model->openThread.set(thread("m1", now - std::chrono::hours(2)));
    EXPECT_TRUE(offers(model->threadCommands(), "thread.expand"));
}

TEST_F(ThreadCommands, ReplyCommandsAreThoseThePaneOffersInTheirOrder) {
    // Forward is written first, yet reply is expected first in the result.
    paneActions->supported = {ThreadPaneAction::forward, ThreadPaneAction::reply};
    remake(actions, editing);
    show({stack(StackKind::mustSee, {"m0"})});
    model->selectedRow.set(rowOf("m0"));
    EXPECT_TRUE(model->readingPaneCommands().empty()) << "no thread open";

    model->openRow(rowOf("m0"));
    // Lets the work queued by opening the row finish before the pane is asked for its actions.
    main.runUntilIdle();
    const auto commands = model->readingPaneCommands();
    EXPECT_EQ(ids(commands), (std::vector<std::string>{"thread.reply", "thread.forward"}));
    EXPECT_EQ(commands[0].key, "R");
    EXPECT_EQ(commands[1].key, "F");
    EXPECT_EQ(commands[1].keywords, (std::vector<std::string>{"Answer", "Write"}));

    // The supported actions change without remaking the model, and reply all appears at index 1,
    // between reply and forward. This holds only if the pane is asked again at each call.
    paneActions->supported.insert(ThreadPaneAction::replyAll);
    EXPECT_EQ(model->readingPaneCommands()[1].key, "Shift+R");

    // Runs an entry of the earlier list, which still works after a newer one was built.
    commands[0].run();
    main.runUntilIdle();
    ASSERT_EQ(paneActions->calls.size(), 1u);
    EXPECT_EQ(paneActions->calls[0].action, ThreadPaneAction::reply);
    EXPECT_EQ(paneActions->calls[0].thread.threadID, "m0");
    // The palette replies to the thread as a whole, so no message is named.
    EXPECT_EQ(paneActions->calls[0].messageID, std::nullopt);
}

TEST_F(ThreadCommands, TriageCommandsCountSeveralTargetsAndOfferUnsubscribeForLowPriorityOnly) {
    // Passing null for the second argument takes space editing away, which is why add to space is
    // missing from the ids below.
    remake(actions, nullptr);
    ThreadSection low = stack(StackKind::low, {"l0", "l1"});
    std::vector<ThreadSummary> lowThreads;
    // The unsubscribe check reads the stack of each thread, not the section it is shown in, so the
    // stack is set on every summary.
    for (ThreadSlice::Index index = 0; index < low.threads.count(); ++index) {
        lowThreads.push_back(low.threads[index]);
        lowThreads.back().stack = StackKind::low;
    }
    show({section(StackKind::low, lowThreads), stack(StackKind::mustSee, {"m0"})});
    EXPECT_TRUE(model->triageCommands().empty()) << "nothing to act on";

    model->selectedRow.set(rowOf("l0"));
    // Both rows are in the extension, the selected one included, and give the "2 threads" expected
    // below.
    model->triageModel.extendedRows.set({rowOf("l0"), rowOf("l1")});
    auto commands = model->triageCommands();
    // An assertion that stops the test, because the loop over the keys indexes five commands.
    ASSERT_EQ(ids(commands), (std::vector<std::string>{"action.archive", "action.trash", "action.snooze",
                                                       "action.read", "action.unsubscribe"}))
        << "no space and no space editing: no add to space";
    for (const auto& each : commands) {
        SCOPED_TRACE(each.id);
        EXPECT_EQ(each.detail, "2 threads");
        EXPECT_EQ(each.group, PaletteGroup::thread);
        EXPECT_EQ(each.scope, PaletteCommand::Scope::thread);
    }
    // In the order of the ids above; the last entry is empty because unsubscribe has no key.
    const std::vector<std::optional<std::string>> keys{"A", "Delete", "S", "U", std::nullopt};
    for (std::size_t index = 0; index < keys.size(); ++index) EXPECT_EQ(commands[index].key, keys[index]);
    EXPECT_EQ(commands[2].title, "Snooze\u2026");
    EXPECT_EQ(commands[3].title, "Mark as unread");

    // The selected row l0 remains as the only target, so the commands stay and just the count
    // goes.
    model->triageModel.extendedRows.set({});
    commands = model->triageCommands();
    EXPECT_EQ(command(commands, "action.archive")->detail, std::nullopt) << "one row";

    model->triageModel.extendedRows.set({rowOf("l0"), rowOf("m0")});
    EXPECT_FALSE(offers(model->triageCommands(), "action.unsubscribe")) << "one target is in Must see";

    // Space editing is still absent here, so the one space in the sidebar has to bring the command
    // back by itself.
    showSpaces({{"s1", "Work"}});
    const auto withSpaces = model->triageCommands();
    const PaletteCommand* space = command(withSpaces, "action.space");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->title, "Add to space\u2026");
    EXPECT_EQ(space->key, "Space");

    // The model is made again without thread actions, then given a selected low-priority row that
    // would otherwise offer archive and unsubscribe.
    remake(nullptr, nullptr);
    show({stack(StackKind::low, {"l0"})});
    model->selectedRow.set(rowOf("l0"));
    EXPECT_TRUE(model->triageCommands().empty()) << "no thread actions";
}

TEST_F(ThreadCommands, SpaceEditingAloneOffersAddToSpaceAndUnreadTargetsAreMarkedRead) {
    ThreadSummary unread = thread("m0", now - std::chrono::hours(1));
    unread.isUnread = true;
    // No spaces are shown, and the fixture's own setup is kept, so space editing is the only
    // ground for the command.
    show({section(StackKind::mustSee, {unread})});
    model->selectedRow.set(rowOf("m0"));
    const auto commands = model->triageCommands();
    EXPECT_TRUE(offers(commands, "action.space"));
    EXPECT_EQ(command(commands, "action.read")->title, "Mark as read");
}

TEST_F(ThreadCommands, RedoNamesTheActionAndIsOfferedWithNothingSelected) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    // Set directly, with no row selected, so that redo is the only command expected.
    model->triageModel.redoable.set(RedoableAction{ThreadAction::archive(), {{"a", "m1"}}});
    const auto commands = model->triageCommands();
    ASSERT_EQ(ids(commands), std::vector<std::string>{"action.redo"});
    EXPECT_EQ(commands[0].title, "Redo Archive");
    EXPECT_EQ(commands[0].key, "Ctrl+Shift+Z");
    EXPECT_EQ(commands[0].group, PaletteGroup::app);
    // The entry names no scope, so this is the default one.
    EXPECT_EQ(commands[0].scope, PaletteCommand::Scope::general);

    commands[0].run();
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 1u);
    EXPECT_EQ(actions->calls[0].action, ThreadAction::archive());
    EXPECT_EQ(actions->calls[0].threads, (std::vector<ThreadID>{{"a", "m1"}}));
    // Running redo uses up the remembered action, so it is not offered twice.
    EXPECT_FALSE(offers(model->triageCommands(), "action.redo"));
}

TEST_F(ThreadCommands, ArchiveFromThePaletteLeavesTheListWithAnUndoNotice) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    model->selectedRow.set(rowOf("m1"));
    // Taken while m1 is still in the list, for comparison after the archive has removed it.
    const Row archived = rowOf("m1");
    // Goes through the whole palette, so this also checks that the triage commands are part of it.
    command(model->paletteCommands(), "action.archive")->run();
    // The departure is pending before the loop has run, so the row leaves without waiting for the
    // action's answer.
    ASSERT_TRUE(model->triageModel.pendingChange);
    EXPECT_EQ(std::get<PendingListChange::Departure>(model->triageModel.pendingChange->kind).rows, RowSet{archived});
    main.runUntilIdle();
    ASSERT_EQ(actions->calls.size(), 1u);
    EXPECT_EQ(actions->calls[0].threads, (std::vector<ThreadID>{{"a", "m1"}}));

    // Answers the first recorded call; the undo notice is expected only after this.
    actions->answer(0, ThreadActionOutcome::done({"r1", ThreadAction::archive(), {{"a", "m1"}}, now + std::chrono::seconds(10)}));
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Archived");
    // The next list already lacks m1. The count must be 2, not 1, so the pending departure may not
    // be subtracted again.
    show({stack(StackKind::mustSee, {"m0", "m2"})});
    EXPECT_EQ(model->layout->threadCount(), 2);
}

}  // namespace
}  // namespace velmo
