/*
 * Drives a GmailLabelsModel through renames, merges, deletes, undo, checks and fixes, and compares
 * its observable fields with the requests that reached its source. Most tests use a scripted
 * source whose answers can be held back or made to fail; the last one runs the model over a real
 * store. The model's work runs on a manual executor, so a test calls the model, drains the
 * executor and then reads the result. An expectation placed between the call and the drain checks
 * what the model does at once. Notice deadlines pass on a virtual clock that the tests advance by
 * hand.
 */
#include "ui/labels/gmail_labels_model.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/label_action_error.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/queries/local_inbox_labels.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/store/store_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/labels/label_store_fixture.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"
#include "ui/labels/store_gmail_labels.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using ScriptedLabelAction = ScriptedGmailLabels::Action;
using LabelFinding = LabelCheckFinding;

// The account is fixed to A, the one listed() watches. The thread count matters where a test
// depends on the order of merge candidates or on which of two labels a merge fix keeps.
LabelOverview actionLine(std::string labelID, std::string name, std::int64_t threads = 0) {
    return LabelOverview{.accountID = "A", .labelID = std::move(labelID), .name = std::move(name), .threadCount = threads};
}

// The model's wait on test time: a cancelled sleep ends the wait quietly, as the session's does.
asio::awaitable<void> waitOnVirtualTime(Sleep sleep, Clock now, GmailLabelsModel::Date date) {
    const WallTime from = now();
    // A date already reached returns without sleeping, so the duration passed on below is
    // positive.
    if (date <= from) co_return;
    (void)co_await sleptOut(sleep, date - from, WaitErrors::dropped);
}

// Member order matters. The model is built by made(), which needs main, clock and source to exist
// already. spoken is declared after the model and would be destroyed before it, so the destructor
// lets the model go by hand while its announce callback still has a list to write to.
struct LabelActionsTest : ::testing::Test {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    std::shared_ptr<GmailLabelsModel> model = made();
    std::vector<std::string> spoken;
    int receipts = 0;

    // Held answers are released first so that jobs waiting on them can finish in the first drain.
    // The second drain runs whatever letting go of the model has queued.
    ~LabelActionsTest() override {
        source->releaseAnswers();
        main.runUntilIdle();
        model.reset();
        main.runUntilIdle();
    }

    // The wait and the model share one virtual clock, so a deadline computed by the model and the
    // sleep towards it agree. announce captures this before spoken is constructed, which works
    // because nothing is announced while the model is being made.
    std::shared_ptr<GmailLabelsModel> made() {
        auto labels = GmailLabelsModel::make(
            source, nullptr,
            [sleep = clock.sleep(), now = clock.clock()](GmailLabelsModel::Date date) {
                return waitOnVirtualTime(sleep, now, date);
            },
            main.executor(), clock.clock());
        labels->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        return labels;
    }
    void run() { main.runUntilIdle(); }
    // Account A watched, with Work (3 threads), Bills (8) and Old (none) listed.
    void listed(std::vector<LabelOverview> list = {actionLine("L_Work", "Work", 3), actionLine("L_Bills", "Bills", 8),
                                                   actionLine("L_Old", "Old")}) {
        // The drain after watch lets the subscription reach the source before a list is delivered
        // to it.
        model->watch({"A"});
        run();
        // A failed ASSERT returns from this helper alone; the calling test goes on after it.
        ASSERT_TRUE(source->deliver("A", std::move(list)));
        run();
    }
    // Every action succeeds with a fresh receipt, undoable for `window` from now.
    void actionsSucceed(Duration window = 10s) {
        // The window is copied, but the clock is read when an action is answered. With a 10 s
        // window, an action answered at 5 s can be undone until 15 s.
        source->answersActions = [this, window](const ScriptedLabelAction& action) {
            // The title is the text the tests expect to hear spoken. A delete is titled by its
            // label's id, so deleting Old gives "Deleted L_Old".
            std::string title = action.operation == "renameLabel" ? "Renamed to " + action.argument
                                : action.operation == "mergeLabel" ? "Merged into " + action.argument
                                                                   : "Deleted " + action.labelID;
            // The counter belongs to the fixture, so ids run on through a test, R1 then R2, even
            // when actionsSucceed is called again.
            return LabelReceipt{.id = "R" + std::to_string(++receipts),
                                .accountID = action.accountID,
                                .labelID = action.labelID,
                                .title = std::move(title),
                                .undoableUntil = Timestamp::fromDate(clock.now() + window)};
        };
    }
    // Needs an open merge tray, since std::get throws std::bad_variant_access for a rename or
    // delete tray. Tests call it afresh after each step instead of keeping the reference.
    [[nodiscard]] const LabelTray::Merge& mergeTray() const {
        return std::get<LabelTray::Merge>(model->labelTray.get()->value);
    }
};

TEST_F(LabelActionsTest, ARenameSendsTheTrimmedDraftAndShowsWhatGoesWrong) {
    listed();
    // An empty sent list with no problem means the tray closed without asking the source. The
    // blank draft differs: trimmed to "", it no longer equals "Work", so it is sent and the source
    // does the refusing. The first two cases need no answer because no action should arrive.
    const struct {
        const char* name;
        std::string draft;
        std::function<LabelReceipt(const ScriptedLabelAction&)> answer;
        std::vector<ScriptedLabelAction> sent;
        std::optional<std::string> problem;
    } cases[] = {
        {"the same name in spaces closes unsent", " Work ", nullptr, {}, std::nullopt},
        {"no-break spaces and line breaks trim too", "\u00a0Work\n", nullptr, {}, std::nullopt},
        {"only spaces send an empty name", "   ",
         [](const ScriptedLabelAction&) -> LabelReceipt { throw LabelActionError::emptyName(); },
         {{.operation = "renameLabel", .accountID = "A", .labelID = "L_Work", .argument = ""}},
         "Give the label a name."},
        {"another refusal reads as a retry", "Jobs",
         [](const ScriptedLabelAction&) -> LabelReceipt { throw std::runtime_error("offline"); },
         {{.operation = "renameLabel", .accountID = "A", .labelID = "L_Work", .argument = "Jobs"}},
         "Couldn\u2019t do that. Try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source is shared by the cases, so actions left from the previous one would spoil the
        // comparison below.
        source->actions.clear();
        source->answersActions = c.answer;
        model->beginRename("A", "L_Work");
        // The draft starts as the current name. The last value records where the tray was opened:
        // "row/" for a list row here, "check/" for a finding's fix further down.
        ASSERT_EQ(model->labelTray.get(), (LabelTray{LabelTray::Rename{"A", "L_Work", "Work", "row/A/L_Work"}}));
        model->updateRenameDraft(c.draft);
        model->confirmLabelTray();
        run();
        EXPECT_EQ(source->actions, c.sent);
        EXPECT_EQ(model->trayProblem.get(), c.problem);
        // The tray stays open exactly when there is a problem to show, so the user can correct the
        // draft.
        EXPECT_EQ(model->labelTray.get().has_value(), c.problem.has_value());
        EXPECT_FALSE(model->undoNotice.get());
        // Typing again clears the problem.
        model->updateRenameDraft("x");
        EXPECT_EQ(model->trayProblem.get(), std::nullopt);
        // In the first two cases the tray has closed by itself already, so there the typing and
        // this close also run without a tray.
        model->closeLabelTray();
    }
    // Rename problems are shown in the tray and are not announced.
    EXPECT_TRUE(spoken.empty());
    // A label that is not listed opens no rename.
    model->beginRename("A", "L_Gone");
    EXPECT_EQ(model->labelTray.get(), std::nullopt);
}

TEST_F(LabelActionsTest, ASuccessClosesOnlyTheTrayItConfirmedAndRaisesTheNotice) {
    listed();
    actionsSucceed();
    model->beginRename("A", "L_Work");
    // Bills is also the name of another listed label. The model sends it all the same; refusing a
    // taken name is left to the source, as the store test at the end shows.
    model->updateRenameDraft("Bills ");
    model->confirmLabelTray();
    run();
    EXPECT_EQ(source->actions.back().argument, "Bills");
    EXPECT_EQ(model->labelTray.get(), std::nullopt);
    ASSERT_TRUE(model->undoNotice.get());
    EXPECT_EQ(model->undoNotice.get()->receipt.id, "R1");
    EXPECT_EQ(model->undoNotice.get()->startedAt, clock.now());
    EXPECT_EQ(spoken, (std::vector<std::string>{"Renamed to Bills"}));

    // The user opens another tray while the answer is on its way: that tray stays.
    source->holdsAnswers = true;
    model->beginRename("A", "L_Work");
    model->updateRenameDraft("Jobs");
    model->confirmLabelTray();
    // This drain carries the rename to the source, which holds its answer. The delete tray then
    // replaces the rename tray before the answer is released.
    run();
    model->beginDelete("A", "L_Old");
    source->releaseAnswers();
    run();
    // The late success still raises its notice and is spoken, but it must not close a tray it did
    // not confirm.
    EXPECT_EQ(model->labelTray.get(), (LabelTray{LabelTray::Delete{"A", "L_Old", "row/A/L_Old"}}));
    EXPECT_EQ(model->undoNotice.get()->receipt.id, "R2");
    EXPECT_EQ(spoken.back(), "Renamed to Jobs");
}

TEST_F(LabelActionsTest, TheMergeHighlightMovesWithinTheCandidatesHeldAtTheEnds) {
    listed();
    // Candidates of Work in the list's order by threads: Bills, Old.
    ASSERT_EQ(model->mergeCandidates("A", "L_Work").size(), 2u);
    // The steps are applied one after another and do not wrap. With Bills and Old as candidates,
    // {1, 1, 1} from nothing goes Bills, Old, Old.
    const struct {
        const char* name;
        std::optional<std::string> from;
        std::vector<int> steps;
        std::string lands;
    } cases[] = {
        {"down from nothing takes the first", std::nullopt, {1}, "L_Bills"},
        {"up from nothing takes the last", std::nullopt, {-1}, "L_Old"},
        {"down past the end stays there", std::nullopt, {1, 1, 1}, "L_Old"},
        {"up past the start stays there", "L_Old", {-1, -1, -1}, "L_Bills"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tray is set directly because beginMerge would highlight the first candidate, and two
        // of the starts here have no highlight.
        model->labelTray.set(LabelTray{LabelTray::Merge{.accountID = "A", .labelID = "L_Work", .highlighted = c.from}});
        for (const int step : c.steps) model->moveMergeHighlight(step);
        EXPECT_EQ(mergeTray().highlighted, c.lands);
    }
}

// A merge takes two confirms: the first turns the highlighted candidate into the target, the
// second sends the action. The delete-after flag can be changed only once there is a target.
TEST_F(LabelActionsTest, AMergeChoosesThenConfirmsBeforeItSends) {
    listed();
    actionsSucceed();
    model->beginMerge("A", "L_Work");
    EXPECT_EQ(mergeTray().highlighted, "L_Bills");
    model->toggleDeleteAfter();  // choosing: no flag yet
    EXPECT_FALSE(mergeTray().deleteAfter);
    // Moves from Bills, highlighted on opening, to Old.
    model->moveMergeHighlight(1);
    model->confirmLabelTray();
    run();
    // The first confirm has filled in the target and nothing has reached the source yet.
    EXPECT_TRUE(source->actions.empty());
    EXPECT_EQ(mergeTray().target, "L_Old");
    model->toggleDeleteAfter();
    EXPECT_TRUE(mergeTray().deleteAfter);
    EXPECT_EQ(mergeTray().target, "L_Old");
    model->confirmLabelTray();
    run();
    EXPECT_EQ(source->actions, (std::vector<ScriptedLabelAction>{{.operation = "mergeLabel",
                                                     .accountID = "A",
                                                     .labelID = "L_Work",
                                                     .argument = "L_Old",
                                                     .deleteAfter = true}}));
    EXPECT_EQ(model->labelTray.get(), std::nullopt);

    // A click picks a target in either step; on a rename tray it does nothing.
    model->beginMerge("A", "L_Work");
    model->chooseMergeTarget("L_Old");
    // The click sets target and highlight together, so no first confirm is needed after it.
    EXPECT_EQ(mergeTray().target, "L_Old");
    EXPECT_EQ(mergeTray().highlighted, "L_Old");
    model->beginRename("A", "L_Work");
    const std::optional<LabelTray> rename = model->labelTray.get();
    model->chooseMergeTarget("L_Old");
    model->moveMergeHighlight(1);
    // Comparing the whole tray shows that neither the click nor the key changed any part of the
    // rename.
    EXPECT_EQ(model->labelTray.get(), rename);
}

// Work is the sole label listed, and a label is no candidate for its own merge, so there is
// nothing to highlight.
TEST_F(LabelActionsTest, AMergeWithoutCandidatesTakesNoKeysAndNoConfirm) {
    listed({actionLine("L_Work", "Work")});
    model->beginMerge("A", "L_Work");
    const std::optional<LabelTray> opened = model->labelTray.get();
    ASSERT_TRUE(opened);
    EXPECT_EQ(mergeTray().highlighted, std::nullopt);
    model->moveMergeHighlight(1);
    model->moveMergeHighlight(-1);
    model->confirmLabelTray();
    run();
    // Without a highlight the confirm has no target to take. The tray stays as it was opened
    // instead of closing or sending.
    EXPECT_EQ(model->labelTray.get(), opened);
    EXPECT_TRUE(source->actions.empty());
}

TEST_F(LabelActionsTest, ADeleteDropsTheFindingsOfItsLabelButNotASpacesOwn) {
    listed();
    actionsSucceed();
    const LabelFinding emptyOld{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    // This finding carries names and no ids, so after the delete it has to be recognised by the
    // name Old. The space finding below also mentions Old but must survive, because it is about
    // the space.
    const LabelFinding similarOld{LabelFinding::SimilarNames{"Old", "old"}};
    const LabelFinding similarOther{LabelFinding::SimilarNames{"Work", "Works"}};
    const LabelFinding space{LabelFinding::SpaceWithoutLabel{"S1", "Old things", "Old"}};
    model->findings.set({{"A", {emptyOld, similarOld, space, similarOther}}});
    model->beginDelete("A", "L_Old");
    model->confirmLabelTray();
    run();
    EXPECT_EQ(source->actions.back().operation, "deleteLabel");
    // The remaining findings keep their order.
    EXPECT_EQ(model->findings->at("A"), (std::vector<LabelFinding>{space, similarOther}));
    EXPECT_EQ(spoken.back(), "Deleted L_Old");

    // No check yet: no entry is made.
    model->findings.set({});
    model->beginDelete("A", "L_Work");
    model->confirmLabelTray();
    run();
    // The map itself must stay empty; an entry for A with an empty list would read as a check that
    // found nothing.
    EXPECT_TRUE(model->findings->empty());
}

// The first notice runs from 0 s to 10 s and the second from 5 s to 15 s. At 10 s the first wait
// ends and must leave R2 alone; R2 is still there at 14.999 s and gone at 15 s.
TEST_F(LabelActionsTest, TheNoticeEndsAtItsOwnDeadlineAndANewerOneOutlivesIt) {
    listed();
    actionsSucceed(10s);
    model->beginDelete("A", "L_Old");
    model->confirmLabelTray();
    run();
    ASSERT_EQ(model->undoNotice.get()->receipt.id, "R1");
    clock.advance(5s);

    actionsSucceed(10s);
    model->beginDelete("A", "L_Work");
    model->confirmLabelTray();
    run();
    ASSERT_EQ(model->undoNotice.get()->receipt.id, "R2");
    // The newer notice takes its own start time, 5 s after the first.
    EXPECT_EQ(model->undoNotice.get()->startedAt, clock.now());
    clock.advance(5s);  // the first deadline
    ASSERT_TRUE(model->undoNotice.get());
    EXPECT_EQ(model->undoNotice.get()->receipt.id, "R2");
    clock.advance(5s - 1ms);
    EXPECT_TRUE(model->undoNotice.get());
    clock.advance(1ms);
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
}

TEST_F(LabelActionsTest, UndoClearsTheNoticeAndSaysWhetherItWorked) {
    listed();
    actionsSucceed();
    // Both passes use the same model and source, so the undo requests add up to the two counted at
    // the end.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "undone");
        source->failsUndo = refused;
        model->beginDelete("A", "L_Old");
        model->confirmLabelTray();
        run();
        // Copied because undo clears the notice it comes from.
        const LabelReceipt receipt = model->undoNotice.get()->receipt;
        model->undo();
        // Read before the drain: the notice goes at once, without waiting for the source's answer.
        EXPECT_EQ(model->undoNotice.get(), std::nullopt);
        run();
        EXPECT_EQ(source->undone.back(), receipt);
        EXPECT_EQ(spoken.back(), refused ? "That can\u2019t be undone any more." : "Undone");
        // A refused undo does not bring the notice back.
        EXPECT_EQ(model->undoNotice.get(), std::nullopt);
    }
    // Nothing to undo: nothing sent.
    model->undo();
    run();
    EXPECT_EQ(source->undone.size(), 2u);
}

TEST_F(LabelActionsTest, ADismissedFailureGoesAtOnceEvenWhenTheSourceFails) {
    model->start();
    run();
    const LabelActionFailure first{.id = "F1", .accountID = "A", .labelName = "Work"};
    const LabelActionFailure second{.id = "F2", .accountID = "A", .labelName = "Bills"};
    // F1 is delivered twice, and one dismissal has to leave no copy of it.
    ASSERT_TRUE(source->deliverFailures({first, second, first}));
    run();
    source->failsDismissals = true;
    model->dismissFailure(first);
    // Read before the drain, so the removal cannot depend on the source's answer.
    EXPECT_EQ(model->labelFailures.get(), (std::vector<LabelActionFailure>{second}));
    run();
    EXPECT_EQ(source->dismissed, (std::vector<std::vector<std::string>>{{"F1"}}));
    // The source has failed the dismissal by now, and the removed failure does not return.
    EXPECT_EQ(model->labelFailures.get(), (std::vector<LabelActionFailure>{second}));
}

TEST_F(LabelActionsTest, OneCheckRunsPerAccountAndItsCountIsSpoken) {
    const LabelFinding empty{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    const LabelFinding both{LabelFinding::InboxAndSpace{"L_Work", "Work"}};
    const struct {
        const char* name;
        std::vector<LabelFinding> found;
        std::string said;
    } cases[] = {
        {"one", {empty}, "One thing to look at"},
        {"two", {empty, both}, "2 things to look at"},
        {"none", {}, "Labels and spaces line up."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->checkRequests.clear();
        spoken.clear();
        source->checkFindings["A"] = c.found;
        // Holding the answer keeps the first check under way, so the second call meets a running
        // check and the account can be seen in checking.
        source->holdsAnswers = true;
        model->check("A");
        model->check("A");
        run();
        EXPECT_EQ(model->checking.get(), (std::set<std::string>{"A"}));
        source->releaseAnswers();
        run();
        // Two calls led to one request.
        EXPECT_EQ(source->checkRequests, (std::vector<std::string>{"A"}));
        // In the last case the entry is present with an empty list, which replaces the two
        // findings of the case before.
        EXPECT_EQ(model->findings->at("A"), c.found);
        EXPECT_TRUE(model->checking->empty());
        EXPECT_EQ(spoken, (std::vector<std::string>{c.said}));
    }
}

TEST_F(LabelActionsTest, AFailedCheckKeepsWhatTheLastOneFound) {
    const LabelFinding empty{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    source->checkFindings["A"] = {empty};
    model->check("A");
    run();
    source->failsChecks = true;
    model->check("A");
    // B has no earlier result, so its failure must not create an entry, while A keeps the one it
    // has.
    model->check("B");
    run();
    EXPECT_EQ(model->findings.get(), (std::map<std::string, std::vector<LabelFinding>>{{"A", {empty}}}));
    EXPECT_TRUE(model->checking->empty());
    // Each failed check is announced, unlike a failed rename.
    EXPECT_EQ(spoken, (std::vector<std::string>{"One thing to look at", "Couldn\u2019t check the labels. Try again.",
                                                "Couldn\u2019t check the labels. Try again."}));
}

TEST_F(LabelActionsTest, EachFindingOffersItsFix) {
    listed();
    const LabelFinding space{LabelFinding::SpaceWithoutLabel{"S1", "Clients", "Clients"}};
    // Three cases without a fix: a space without its label, a similar pair of which one name is
    // not listed, and a pair asked for under an account with no list.
    EXPECT_FALSE(model->fixAction(space, "A"));
    EXPECT_FALSE(model->fixAction(LabelFinding{LabelFinding::SimilarNames{"Work", "Gone"}}, "A"));
    EXPECT_FALSE(model->fixAction(LabelFinding{LabelFinding::SimilarNames{"Work", "Bills"}}, "B"));

    // Work holds 3 threads, Bills 8: Work goes into Bills, opened at its confirming step.
    const LabelFinding similar{LabelFinding::SimilarNames{"Work", "Bills"}};
    std::optional<GmailLabelsModel::Fix> fix = model->fixAction(similar, "A");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->title, "Merge into Bills");
    fix->action();
    // Target and highlight are both filled in, so a single confirm would send the merge. Running
    // the fix has sent nothing by itself.
    EXPECT_EQ(model->labelTray.get(), (LabelTray{LabelTray::Merge{"A", "L_Work", "L_Bills", "L_Bills", false,
                                                                  "check/similar/Work/Bills"}}));

    // Equal counts: the second named goes into the first.
    listed({actionLine("L_Work", "Work", 4), actionLine("L_Bills", "Bills", 4)});
    // The fix is asked for again because its direction follows the thread counts listed at the
    // time of the call.
    fix = model->fixAction(similar, "A");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->title, "Merge into Work");
    fix->action();
    EXPECT_EQ(mergeTray().labelID, "L_Bills");
    EXPECT_EQ(mergeTray().target, "L_Work");

    const LabelFinding empty{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    // Old is missing from the list delivered last, yet its fix is offered: the finding's own label
    // id is enough.
    fix = model->fixAction(empty, "A");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->title, "Delete in Gmail");
    // Plants a leftover problem to show that opening a tray through a fix clears it.
    model->trayProblem.set("earlier");
    fix->action();
    EXPECT_EQ(model->labelTray.get(), (LabelTray{LabelTray::Delete{"A", "L_Old", "check/empty/L_Old"}}));
    EXPECT_EQ(model->trayProblem.get(), std::nullopt);
}

TEST_F(LabelActionsTest, ADeleteFixDropsItsFindingOnlyOnceTheDeleteSucceeds) {
    listed();
    const LabelFinding empty{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    model->findings.set({{"A", {empty}}});
    source->answersActions = [](const ScriptedLabelAction&) -> LabelReceipt { throw LabelActionError::notEmpty(); };
    // The fix just opens the delete tray; the finding stays until the confirmed delete has
    // succeeded.
    model->fixAction(empty, "A")->action();
    model->confirmLabelTray();
    run();
    EXPECT_EQ(model->trayProblem.get(), "This label still holds mail.");
    EXPECT_EQ(model->findings->at("A"), (std::vector<LabelFinding>{empty}));

    actionsSucceed();
    // The refusal left the tray open, so it can be confirmed again without running the fix a
    // second time.
    model->confirmLabelTray();
    run();
    EXPECT_EQ(model->labelTray.get(), std::nullopt);
    // The entry for A remains with an empty list, since a check had been made.
    EXPECT_TRUE(model->findings->at("A").empty());
}

TEST_F(LabelActionsTest, AStackFixSetsTheStackAndRemovesExactlyItsFinding) {
    listed();
    const LabelFinding unseen{LabelFinding::UnseenMail{"L_Work", "Work", 2}};
    const LabelFinding both{LabelFinding::InboxAndSpace{"L_Bills", "Bills"}};
    const LabelFinding empty{LabelFinding::EmptyLabel{"L_Old", "Old"}};
    // The finding to be fixed sits between two others, so removing by position or clearing the
    // list would show.
    model->findings.set({{"A", {empty, unseen, both}}});

    std::optional<GmailLabelsModel::Fix> fix = model->fixAction(unseen, "A");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->title, "Count as inbox, FYI");
    fix->action();
    run();
    // The listed label changes along with the save, and the save names that one label alone.
    EXPECT_EQ(model->overview("A", "L_Work")->inboxStack, Stack::fyi);
    EXPECT_EQ(source->saves.back().stacks, (std::map<std::string, std::optional<Stack>>{{"L_Work", Stack::fyi}}));
    EXPECT_EQ(model->findings->at("A"), (std::vector<LabelFinding>{empty, both}));

    fix = model->fixAction(both, "A");
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->title, "Stop counting as inbox");
    // The entry goes after the fix was made, so its action meets findings without the account.
    model->findings.set({});
    fix->action();  // no entry: none is made
    EXPECT_TRUE(model->findings->empty());

    // A fix outliving its model does nothing.
    model.reset();
    // Lets the save started by the last fix run out before the fix is called once more. The
    // fixture's destructor can reset the pointer again, as it is simply empty by then.
    run();
    fix->action();
}

TEST_F(LabelActionsTest, WithoutASourceTraysOpenButNothingIsSent) {
    auto empty = GmailLabelsModel::make(nullptr, nullptr, {}, main.executor(), clock.clock());
    // Set by hand, as there is no source to deliver a list.
    empty->labels.set({{"A", {actionLine("L_Work", "Work")}}});
    empty->beginRename("A", "L_Work");
    empty->updateRenameDraft("Jobs");
    empty->confirmLabelTray();
    empty->check("A");
    empty->labelFailures.set({LabelActionFailure{.id = "F1"}});
    empty->dismissFailure(LabelActionFailure{.id = "F1"});
    run();
    // The confirm neither closes the tray nor loses the typed draft.
    EXPECT_EQ(std::get<LabelTray::Rename>(empty->labelTray.get()->value).draft, "Jobs");
    // A check that cannot be sent must not leave its account marked as running.
    EXPECT_TRUE(empty->checking->empty());
    // Dismissing works on the model's own list, so it needs no source.
    EXPECT_TRUE(empty->labelFailures->empty());
}

// Account a1 (ann@example.com) with Work and Bills in a real store, its actions through MailActions.
struct LabelActionsOverAStoreTest : StoreFixture {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<GmailLabelsModel> model;
    std::vector<std::string> spoken;

    void SetUp() override {
        write(insertAnnWithWorkAndBills);
        auto actions = std::make_shared<MailActions>(
            store, ActionLabels::gmail(), ActionClock::system(), MailActions::standardUndoWindow,
            MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(), SystemLabels::gmail(),
            DraftFiles(std::filesystem::temp_directory_path() / "velmo-label-actions-drafts"));
        auto labels = std::make_shared<StoreGmailLabels>(store, SystemLabels::gmail(),
                                                         std::make_shared<LocalInboxLabels>(), std::move(actions));
        // Nothing in this fixture advances the virtual clock, so real time spent in the store does
        // not end a wait that is already sleeping.
        model = GmailLabelsModel::make(
            std::move(labels), nullptr,
            [sleep = clock.sleep(), now = clock.clock()](GmailLabelsModel::Date date) {
                return waitOnVirtualTime(sleep, now, date);
            },
            main.executor());
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
    }
    // The model goes first, then its remaining work is drained while the base fixture's store
    // still exists.
    void TearDown() override {
        model.reset();
        main.runUntilNoWork();
    }
    // Reads the table directly, so the test sees what was stored and not what the model shows. A
    // missing row gives an empty string.
    std::string storedName(const std::string& labelID) {
        return read([&](Connection& db) {
            return db.fetchText("SELECT name FROM label WHERE account_id = 'a1' AND id = :id", {{":id", labelID}})
                .value_or("");
        });
    }
};

TEST_F(LabelActionsOverAStoreTest, RenamesUndoesAndChecksTheStoredLabels) {
    model->watch({"a1"});
    // Waits for a condition for up to 20 s instead of draining until idle, since the answer
    // depends on real store work. The ASSERT stops the test if it does not come, which keeps the
    // later dereferences valid.
    ASSERT_TRUE(main.runUntil([&] { return model->overview("a1", "L_Work").has_value(); }, 20s));

    // The store refuses a name another label holds, and the tray says so.
    model->beginRename("a1", "L_Work");
    model->updateRenameDraft("Bills");
    model->confirmLabelTray();
    ASSERT_TRUE(main.runUntil([&] { return model->trayProblem.get().has_value(); }, 20s));
    EXPECT_EQ(model->trayProblem.get(), "Bills is taken. Merge into it instead.");

    // The refused rename left its tray open, so a new draft is enough; the stored name shows that
    // it was trimmed.
    model->updateRenameDraft(" Jobs ");
    model->confirmLabelTray();
    ASSERT_TRUE(main.runUntil([&] { return model->undoNotice.get().has_value(); }, 20s));
    EXPECT_EQ(model->labelTray.get(), std::nullopt);
    EXPECT_EQ(storedName("L_Work"), "Jobs");
    EXPECT_EQ(spoken.back(), "Renamed to Jobs");
    EXPECT_EQ(model->undoNotice.get()->receipt.title, "Renamed to Jobs");

    model->undo();
    // back() has something to read here, because the rename was already spoken.
    ASSERT_TRUE(main.runUntil([&] { return spoken.back() == "Undone"; }, 20s));
    EXPECT_EQ(storedName("L_Work"), "Work");
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);

    // Both labels are empty, so the store's check finds them.
    model->check("a1");
    // Both conditions are awaited so that the findings are in place and the check has ended before
    // they are compared.
    ASSERT_TRUE(main.runUntil([&] { return model->findings->contains("a1") && model->checking->empty(); }, 20s));
    // Bills comes before Work, and Work carries its old name again because of the undo.
    EXPECT_EQ(model->findings->at("a1"), (std::vector<LabelFinding>{LabelFinding{LabelFinding::EmptyLabel{"L_Bills", "Bills"}},
                                                                     LabelFinding{LabelFinding::EmptyLabel{"L_Work", "Work"}}}));
    EXPECT_EQ(spoken.back(), "2 things to look at");
}

}  // namespace
}  // namespace velmo
