/*
 * Drives the triage model of a list built by the fixture against a scripted action service that
 * records each call and answers only when told to. A test shows sections, selects rows and issues
 * a command, then runs the main executor so that the request reaches the recorded calls. It can
 * then answer a call by its index, in whatever order it likes, and run the executor again for the
 * model to take the answer in. Results are read from the calls, the pending change, the sounds
 * played and the undo and redo offers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {
namespace {

// GoogleTest builds a new fixture object for each test, so every test has its own service and its
// call indices start at 0.
class TriageActions : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        model->triageModel.actions = service;
        recordSounds();
    }

    // Several tests end with calls they never answered, so the service is finished first, before
    // the base takes its own parts down.
    void TearDown() override {
        service->finishAll();
        ListRebuildFixture::TearDown();
    }
    // at() throws for a call that was never made, so a wrong index fails the test instead of
    // reading past the end. The account part of the thread ids is left out.
    [[nodiscard]] std::vector<std::string> sentIDs(std::size_t call) const {
        std::vector<std::string> ids;
        for (const auto& id : service->calls.at(call).threads) ids.push_back(id.threadID);
        return ids;
    }
    // Null has two meanings: no pending change at all, or a pending change of another kind. Tests
    // that need the first meaning check pendingChange itself.
    [[nodiscard]] const PendingListChange::Departure* departure() const {
        return model->triageModel.pendingChange ? std::get_if<PendingListChange::Departure>(&model->triageModel.pendingChange->kind) : nullptr;
    }
    // Needs at least one id, since the first row of the set is dereferenced. A single id gives a
    // plain selection with no extended rows; with two or more, the extended rows hold the whole
    // set, including the selected row.
    void select(const std::vector<std::string>& ids) {
        RowSet rows;
        for (const auto& id : ids) rows.insert(rowOf(id));
        model->selectedRow.set(*rows.begin());
        model->triageModel.extendedRows.set(rows.size() > 1 ? rows : RowSet{});
    }
    // The receipt names no threads and has a default time, which is enough for tests that look
    // only at sounds and the pending change. Undo tests build a fuller one.
    static ThreadActionOutcome done(const std::string& receipt) {
        return ThreadActionOutcome::done(ThreadActionReceipt{receipt, ThreadAction::archive(), {}, {}});
    }

    // Shared with the model, so the service can still be told to answer after a test has destroyed
    // the model.
    std::shared_ptr<ScriptedThreadActions> service = std::make_shared<ScriptedThreadActions>();
};

TEST_F(TriageActions, ASelectedSectionHeaderArchivesItsSectionAndNothingElse) {
    show({stack(StackKind::mustSee, {"m0", "m1"}), stack(StackKind::fyi, {"f0", "f1", "f2"})});
    // Header 1 belongs to the second section, the one with f0 to f2.
    model->selectedRow.set(*model->layout->rowOfHeader(1));
    EXPECT_EQ(model->triageModel.selectedSectionHeader(), 1);
    EXPECT_TRUE(model->triageModel.canArchive());
    EXPECT_FALSE(model->triageModel.canTriage());

    // These commands act on threads, and a header is not one: none may reach the service, open a
    // tray (as snooze would) or leave a pending change.
    for (const auto command : {InboxCommand::trash, InboxCommand::toggleRead, InboxCommand::snooze}) {
        model->perform(InboxCommand{command});
    }
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_FALSE(model->triageModel.pendingChange);

    model->perform(InboxCommand::archive);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(sentIDs(0), (std::vector<std::string>{"f0", "f1", "f2"}));
    ASSERT_TRUE(departure());
    // Only the thread rows depart; the selected header's own row is not in the set.
    EXPECT_EQ(departure()->rows, (RowSet{rowOf("f0"), rowOf("f1"), rowOf("f2")}));
}

TEST_F(TriageActions, LongAndFoldedSectionsAreArchivedByIDWithoutDeparture) {
    struct Case {
        int shown;         // threads of the archived section
        bool collapsed;    // the section is folded
        bool byDateGroup;  // archived through its date header
        bool departs;
    };
    // The cases sit on both sides of the limit: 400 threads still depart as rows, 401 do not,
    // whether archived by section or by date. The folded section has only 3 threads, so there it
    // is the folding that prevents the departure and not the length.
    for (const Case& test : {Case{400, false, false, true}, Case{401, false, false, false}, Case{3, true, false, false},
                             Case{400, false, true, true}, Case{401, false, true, false}}) {
        SCOPED_TRACE(std::to_string(test.shown) + (test.collapsed ? " folded" : "") +
                     (test.byDateGroup ? " by date" : ""));
        // All cases share one model and service, so the previous case's change and calls are
        // cleared; otherwise the wait below would end at once on an old call.
        model->triageModel.pendingChange.reset();
        service->calls.clear();
        model->collapsed.set(test.collapsed ? std::unordered_set{ThreadSection::ID::stack(StackKind::fyi)}
                                            : std::unordered_set<ThreadSection::ID>{});
        show({stack(StackKind::mustSee, {"m0"}), stack(StackKind::fyi, names("f", test.shown))});
        if (test.byDateGroup) {
            // A date header is the row directly above its group's first thread, hence f0's row
            // minus one.
            model->triageModel.archiveDateGroup(rowOf("f0") - 1);
        } else {
            model->triageModel.archiveSection(1);
        }
        // The ids of a whole slice are gathered on the blocking pool.
        ASSERT_TRUE(main.runUntil([&] { return !service->calls.empty(); }, std::chrono::seconds(10)));
        ASSERT_EQ(service->calls.size(), 1u);
        EXPECT_EQ(service->calls[0].action, ThreadAction::archive());
        EXPECT_EQ(service->calls[0].threads.size(), static_cast<std::size_t>(test.shown));
        // Checks that the end of the slice is sent too: f399 for 400 threads, f400 for 401, f2 for
        // the folded 3.
        EXPECT_EQ(sentIDs(0).back(), "f" + std::to_string(test.shown - 1));
        EXPECT_EQ(departure() != nullptr, test.departs);
        if (test.departs) {
            EXPECT_EQ(departure()->rows.size(), static_cast<std::size_t>(test.shown));
        }
    }
}

TEST_F(TriageActions, ALongDateGroupBelowAnotherIsArchivedByItsOwnIDs) {
    // One recent thread comes first, so the long group does not start where its section starts.
    // Sending the section's ids instead would give 402 and begin with t0.
    std::vector<ThreadSummary> threads{thread("t0", now - std::chrono::hours(1))};
    for (int i = 0; i < 401; ++i) {
        // Each thread is a minute older than the one before, so o0 is the newest of the group and
        // o400 the last.
        threads.push_back(thread("o" + std::to_string(i), now - std::chrono::days(60) - std::chrono::minutes(i)));
    }
    show({stack(StackKind::mustSee, {"m0"}), section(StackKind::fyi, std::move(threads))});
    model->triageModel.archiveDateGroup(rowOf("o0") - 1);
    ASSERT_TRUE(main.runUntil([&] { return !service->calls.empty(); }, std::chrono::seconds(10)));
    ASSERT_EQ(service->calls.size(), 1u);
    const std::vector<std::string> sent = sentIDs(0);
    ASSERT_EQ(sent.size(), 401u);
    EXPECT_EQ(sent.front(), "o0");
    EXPECT_EQ(sent.back(), "o400");
    // At 401 threads the group is past the length that still departs as rows.
    EXPECT_FALSE(departure());
}

TEST_F(TriageActions, TheOpenThreadOfAToDoPlaceIsTheTargetAndNothingDeparts) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    // This thread is in none of the shown sections, so it can be a target only through being open.
    auto todoThread = thread("elsewhere", now);
    todoThread.isUnread = true;
    model->openThread.set(todoThread);
    main.runUntilIdle();
    // Cleared after the executor has run, so that call 0 below is the toggle.
    service->calls.clear();  // the mark-read of the opening
    auto list = storedTodoList(main.executor());
    list->place.set(TodoPlace::today);
    model->todos.set(list);
    // Two rows are selected on purpose: the count of 1 below shows that the open thread takes
    // precedence over them.
    select({"m0", "m1"});

    EXPECT_EQ(model->triageModel.triageCount(), 1u);
    EXPECT_TRUE(model->triageModel.triageHasUnread());
    model->perform(InboxCommand::toggleRead);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::markRead());
    EXPECT_EQ(sentIDs(0), (std::vector<std::string>{"elsewhere"}));
    // The target has no row in this list, so there is nothing to record as leaving it.
    EXPECT_FALSE(model->triageModel.pendingChange);

    // Outside the to-do place the rows are the targets again.
    list->place.set(std::nullopt);
    EXPECT_EQ(model->triageModel.triageCount(), 2u);
}

TEST_F(TriageActions, ASearchOfDraftsOrScheduledMailBlocksTriage) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    select({"m0"});
    for (const auto& scope : {SearchScope::drafts(), SearchScope::scheduled(), SearchScope::allMail(),
                              SearchScope::space("s1")}) {
        // Drafts and scheduled mail are blocked; all mail and a space are the controls that must
        // still let the action through.
        const bool blocked = scope == SearchScope::drafts() || scope == SearchScope::scheduled();
        SCOPED_TRACE(blocked ? "blocked" : "allowed");
        // The scope in force is the one the query's search resolves to before any result.
        model->search.session.set(SearchSession{.text = "lunch", .scope = scope});
        ThreadQuery searching = model->query.get();
        searching.search = ThreadSearch{"lunch", scope};
        model->query.set(std::move(searching));
        service->calls.clear();
        EXPECT_EQ(model->triageModel.canTriage(), !blocked);
        // Called even when canTriage is false, to show that triage itself refuses and does not
        // rely on its callers to ask first.
        model->triageModel.triage(ThreadAction::trash());
        main.runUntilIdle();
        EXPECT_EQ(service->calls.size(), blocked ? 0u : 1u);
    }
}

TEST_F(TriageActions, AnswersAreHandledAsTheyArriveAndEmptyOnesDropThePendingChange) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    // Puts a redo offer in place, so that its disappearance below can be noticed.
    model->triageModel.redoable.set(RedoableAction{ThreadAction::archive(), {}});
    select({"m0"});
    model->perform(InboxCommand::archive);
    main.runUntilIdle();
    // An acknowledged action withdraws the redo offer when it starts.
    EXPECT_FALSE(model->triageModel.redoable.get());
    // The archive of m0 is still unanswered when this second action starts. The pending change
    // then describes the newer action alone, so only m2's row is in it.
    select({"m2"});
    model->perform(InboxCommand::trash);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 2u);
    ASSERT_TRUE(departure());
    EXPECT_EQ(departure()->rows, RowSet{rowOf("m2")});

    // The second answer comes first.
    service->answer(1, ThreadActionOutcome::unavailable("That can't be moved to the trash."));
    main.runUntilIdle();
    EXPECT_FALSE(model->triageModel.pendingChange);
    EXPECT_TRUE(sounds->played.empty());
    // The older call is answered after its pending change was replaced, and still gets its archive
    // sound.
    service->answer(0, done("r1"));
    main.runUntilIdle();
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::archive});

    select({"m1"});
    model->triageModel.triage(ThreadAction::markUnread());
    // Checked before the executor runs: the change is recorded by triage itself, not when the
    // request goes out.
    ASSERT_TRUE(model->triageModel.pendingChange);
    main.runUntilIdle();
    // An unchanged outcome drops the pending change as a refusal does, and adds no sound, so the
    // count stays at 1.
    service->answer(2, ThreadActionOutcome::unchanged());
    main.runUntilIdle();
    EXPECT_FALSE(model->triageModel.pendingChange);
    EXPECT_EQ(sounds->played.size(), 1u);

    // From outside the list, quietly: no rows depart and the answer plays nothing.
    model->triageModel.perform(ThreadAction::archive(), {ThreadID{"a", "m1"}}, true);
    // An empty thread list must not reach the service. Three calls came before these two lines, so
    // a total of 4 means that only the first of them was sent.
    model->triageModel.perform(ThreadAction::archive(), {}, false);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 4u);
    service->answer(3, done("r2"));
    main.runUntilIdle();
    EXPECT_EQ(sounds->played.size(), 1u);
    EXPECT_FALSE(model->triageModel.pendingChange);

    // The model goes before its answer comes: the answer is dropped.
    model->triageModel.triage(ThreadAction::archive());
    // The request has to reach the service as call 4 before the model is destroyed, or there would
    // be nothing left to answer.
    main.runUntilIdle();
    model.reset();
    service->answer(4, done("r3"));
    main.runUntilIdle();
    EXPECT_EQ(sounds->played.size(), 1u);
}

// The server can refuse an action before its local receipt comes back: the failure already brought
// the thread back, so the receipt offers no undo and plays no sound. A failure listed before the
// action started is another request's, and the new action is acknowledged as usual.
TEST_F(TriageActions, AReceiptArrivingAfterItsOwnFailureOffersNoUndo) {
    // A listed failure has its own id and is matched here by thread and action; the receipt built
    // below carries a different id.
    const auto failure = [](const std::string& id, const std::string& thread) {
        return ThreadActionFailure{.id = id, .thread = ThreadID{"a", thread}, .action = ThreadAction::archive()};
    };
    const auto receipt = [this](const std::string& id, const std::string& thread) {
        return ThreadActionOutcome::done(
            ThreadActionReceipt{id, ThreadAction::archive(), {ThreadID{"a", thread}}, now + std::chrono::seconds(10)});
    };
    show({stack(StackKind::mustSee, {"m0", "m1"})});

    select({"m0"});
    model->perform(InboxCommand::archive);
    main.runUntilIdle();
    // Delivered while call 0 is still open, which is what makes this failure the action's own.
    model->triageModel.applyFailures({failure("p1", "m0")});
    service->answer(0, receipt("r1", "m0"));
    main.runUntilIdle();
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
    // One sound in all: the failure's. An archive sound for the late receipt would make a second
    // entry.
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::failure});

    // Archived again while that failure is still listed: this receipt is offered for undo.
    select({"m0"});
    // applyFailures is not called again, so p1 is still listed when this archive starts and must
    // not be counted against it.
    model->perform(InboxCommand::archive);
    main.runUntilIdle();
    service->answer(1, receipt("r2", "m0"));
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->receipt.id, "r2");
}

TEST_F(TriageActions, OpeningAnUnreadSelectedThreadMarksItReadQuietly) {
    auto unread = thread("u", now - std::chrono::minutes(5));
    unread.isUnread = true;
    show({section(StackKind::mustSee, {unread, thread("r", now - std::chrono::minutes(6))})});
    // An acknowledged action would withdraw this offer when it starts; opening a thread must leave
    // it alone.
    model->triageModel.redoable.set(RedoableAction{ThreadAction::archive(), {}});

    // The thread that is already read comes first, to show that opening alone sends nothing.
    model->selectRow(rowOf("r"), true);
    main.runUntilIdle();
    EXPECT_TRUE(service->calls.empty());

    model->selectRow(rowOf("u"), true);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::markRead());
    EXPECT_EQ(sentIDs(0), std::vector<std::string>{"u"});
    ASSERT_TRUE(model->triageModel.pendingChange);
    EXPECT_FALSE(model->triageModel.pendingChange->movesOpenThread);
    ASSERT_TRUE(departure());
    // Marking as read also records a departure, with the row of u and the action that caused it.
    EXPECT_EQ(departure()->rows, RowSet{rowOf("u")});
    EXPECT_EQ(departure()->action, ThreadAction::markRead());
    service->answer(0, done("r1"));
    main.runUntilIdle();
    // The answer was a success, yet a mark-read that comes from opening a thread plays no sound.
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(model->triageModel.redoable.get());
}

TEST_F(TriageActions, ToggleReadLooksAtEveryTargetForAnUnreadOne) {
    std::vector<ThreadSummary> threads;
    for (int i = 0; i < 250; ++i) {
        auto made = thread("t" + std::to_string(i), now - std::chrono::hours(1) - std::chrono::seconds(i));
        // Only t229 is unread, the 230th target, so a check that stopped after the first couple of
        // hundred would take the selection for read and not choose to mark it read.
        made.isUnread = i == 229;
        threads.push_back(made);
    }
    show({section(StackKind::mustSee, threads)});
    model->selectedRow.set(rowOf("t0"));
    // The range runs from the first thread to the last, so all 250 are targets.
    model->triageModel.extendedRows.set(model->layout->threadRowsBetween(rowOf("t0"), rowOf("t249")));
    model->perform(InboxCommand::toggleRead);
    main.runUntilIdle();
    ASSERT_EQ(service->calls.size(), 1u);
    EXPECT_EQ(service->calls[0].action, ThreadAction::markRead());
    EXPECT_EQ(service->calls[0].threads.size(), 250u);
}

TEST_F(TriageActions, WithoutAServiceNothingRunsAndNoChangeIsRecorded) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    // Removed after the list is shown, so rows and selection are in order and the missing service
    // is the only reason to refuse.
    model->triageModel.actions = nullptr;
    select({"m0", "m1"});
    EXPECT_FALSE(model->triageModel.canTriage());
    EXPECT_FALSE(model->triageModel.canArchive());
    EXPECT_FALSE(model->triageModel.hasThreadActions());
    model->triageModel.triage(ThreadAction::archive());
    // Section archiving is tried as well, since it does not go through the selected rows.
    model->triageModel.archiveSection(0);
    EXPECT_FALSE(model->triageModel.pendingChange);
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(TriageActions, TrayHeadingsCountTheTargets) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    select({"m0"});
    // Opens the given tray and leaves it open; a missing title is turned into "none" so that it
    // can be compared as text.
    const auto titleOf = [&](InboxTray tray) {
        model->trays.tray.set(tray);
        return model->triageModel.trayTitle().value_or("none");
    };
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Snooze{}}), "Snooze");
    // With no spaces in the sidebar, and none being named, the heading says so instead of
    // describing the target.
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Space{}}), "No spaces yet");
    EXPECT_EQ(titleOf(InboxTray{InboxTray::From{}}), "none");
    select({"m0", "m1", "m2"});
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Snooze{}}), "Snooze 3 threads");
    // Naming a space changes the heading even though the sidebar still has none: the 3 threads go
    // to a new space.
    model->triageModel.isNamingSpace.set(true);
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Space{}}), "Add 3 threads to a new space");
    model->triageModel.isNamingSpace.set(false);
    // The snapshot is copied, given one default space and set again; one entry is enough to turn
    // "No spaces yet" into the counted heading.
    SidebarSnapshot withSpace = model->sidebar.get();
    withSpace.spaces.push_back(SpaceSummary{});
    model->sidebar.set(withSpace);
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Space{}}), "Add 3 threads to a space");
    // The to-do tray's heading is the to-do tray's own.
    model->todos.set(storedTodoList(main.executor()));
    EXPECT_EQ(titleOf(InboxTray{InboxTray::Todo{}}), "none");
    // With no tray open there is neither a title nor a list of options.
    model->trays.tray.set(std::nullopt);
    EXPECT_FALSE(model->triageModel.trayTitle());
    EXPECT_TRUE(model->triageModel.triageTrayOptions().empty());
}

}  // namespace
}  // namespace velmo
