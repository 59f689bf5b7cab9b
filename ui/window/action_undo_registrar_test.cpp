/*
 * Drives a real InboxModel with scripted actions and a virtual clock, and watches what the
 * registrar puts into an UndoManager. An action goes through act, which leaves an undo notice
 * standing; the registrar mirrors that notice, and undoing through the manager comes back to the
 * service as a receipt id. Work is queued on the main executor, so tests run it until idle before
 * they look at results of an action or an undo.
 */
#include "ui/window/action_undo_registrar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/sources/thread_actions.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Takes each action at once, undoable for ten seconds, and keeps the receipts it undid.
class RegistrarActions final : public ThreadActions {
public:
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        // Ids count up from r1, so tests can tell by id which action was undone.
        ThreadActionReceipt receipt{"r" + std::to_string(++count), std::move(action), std::move(threads), deadline};
        co_return ThreadActionOutcome::done(std::move(receipt));
    }
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override {
        undone.push_back(receipt.id);
        co_return true;
    }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }

    int count = 0;
    std::vector<std::string> undone;
    // An absolute time copied into each receipt, so it must be set before an action and renewed
    // once the clock has passed it.
    ThreadAction::Date deadline{};
};

class ActionUndoRegistrarTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .actions = service,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = clock.clock(),
            .actionClock = clock.clock(),
            .waitForAction = [this](Date until) -> asio::awaitable<void> {
                // The clock sleeps for a span, so the deadline is turned into the time left: one
                // ten seconds ahead gives 10 s of virtual time.
                const auto sleep = clock.sleep();
                co_await sleep(until - clock.now());
            },
            .mainExecutor = main.executor(),
            .noticeWait = clock.sleep(),
        });
        service->deadline = clock.now() + 10s;
        show({stack(StackKind::mustSee, {"t1", "t2", "t3"})});
        // Records an empty string when nothing can be undone, so a moment without a registration
        // shows up in the list.
        changes = undo.onChange.subscribe([this] { titles.push_back(undo.canUndo() ? undo.undoMenuItemTitle() : ""); });
    }
    // Triage works on the selected row, so the row is selected first; running until idle lets the
    // action finish and its notice appear.
    void act(const std::string& id, const ThreadAction& action) {
        model->selectRow(rowOf(id), false);
        model->triageModel.triage(action);
        main.runUntilIdle();
    }

    std::shared_ptr<RegistrarActions> service = std::make_shared<RegistrarActions>();
    VirtualClock clock{main.context(), now};
    UndoManager undo;
    std::vector<std::string> titles;
    // Declared last and so destroyed first: the subscription ends before the titles and the undo
    // manager it uses are gone.
    Subscription changes;
};

TEST_F(ActionUndoRegistrarTest, TheMenuNamesTheNoticesActionAndUndoesItAsTheNoticeDoes) {
    ActionUndoRegistrar registrar(model, &undo);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");

    act("t2", ThreadAction::archive());
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Archive");

    undo.undo();
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r1"});
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    // The inbox offers the redo; the menu's stack holds none.
    EXPECT_TRUE(model->triageModel.canRedo());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(ActionUndoRegistrarTest, OnlyTheNewestActionIsOfferedAndOnlyOnce) {
    ActionUndoRegistrar registrar(model, &undo);
    act("t1", ThreadAction::archive());
    act("t2", ThreadAction::trash());
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Move to Trash");

    undo.undo();
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r2"});
    EXPECT_FALSE(undo.canUndo());
    // The first action does not come back once the second is undone: the stack is empty and r1 is
    // never sent to the service.
    undo.undo();
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r2"});
}

// Each notice replaces the one before in a single change of the stack: the menu never reads
// "Undo" between two actions, which would rebuild its item twice per key press.
TEST_F(ActionUndoRegistrarTest, ANewNoticeReplacesTheOldOneInOneChange) {
    ActionUndoRegistrar registrar(model, &undo);
    // The first two actions share a title but not a receipt id, so the second still counts as a
    // new notice.
    act("t1", ThreadAction::archive());
    act("t2", ThreadAction::archive());
    act("t3", ThreadAction::trash());
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back(), "Undo Move to Trash");
    // The empty string is not among these, so clearing the stack between two notices would fail
    // the loop.
    const std::vector<std::string> named{"Undo Archive", "Undo Move to Trash"};
    for (const auto& title : titles) {
        EXPECT_TRUE(std::find(named.begin(), named.end(), title) != named.end()) << "a change read \"" << title << "\"";
    }
}

TEST_F(ActionUndoRegistrarTest, AnExpiredOrDismissedNoticeLeavesNothingToUndo) {
    ActionUndoRegistrar registrar(model, &undo);
    act("t1", ThreadAction::archive());
    // Reaches the deadline exactly, which is enough for the notice to expire.
    clock.advance(10s);
    main.runUntilIdle();
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    EXPECT_FALSE(undo.canUndo());

    // The earlier deadline has passed by now, so the next action needs a fresh one.
    service->deadline = clock.now() + 10s;
    act("t2", ThreadAction::markRead());
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Mark as Read");
    model->triageModel.clearUndoNotice();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(titles.back(), "");
}

TEST_F(ActionUndoRegistrarTest, ANoticeAlreadyShownIsRegisteredAndTheRegistrarDoesNotKeepTheModel) {
    // Acts before any registrar exists, so the constructor itself has to register the standing
    // notice.
    act("t1", ThreadAction::archive());
    {
        ActionUndoRegistrar registrar(model, &undo);
        EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Archive");
        // Moving to another window's undo manager takes the registration along.
        UndoManager other;
        registrar.setUndoManager(&other);
        EXPECT_FALSE(undo.canUndo());
        EXPECT_TRUE(other.canUndo());
        // The other manager is declared after the registrar and destroyed before it, so the
        // registrar must leave it first; its destructor would otherwise call a manager that is
        // gone.
        registrar.setUndoManager(&undo);
        std::weak_ptr<InboxModel> weak = model;
        // Drops the fixture's own reference; the weak pointer can expire only if the registrar
        // holds no strong one.
        model.reset();
        main.runUntilIdle();
        EXPECT_TRUE(weak.expired());
        // The handler finds no model and does nothing.
        undo.undo();
    }
    // The registrar's destructor has withdrawn its registration by here.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(service->undone.empty());
}

}  // namespace
}  // namespace velmo
