/*
 * Runs whole sessions built by the AppSessionTest fixture and checks which database the to-dos
 * use, where reminders and sync go, how time changes ask for rounds and what a reminder's answer
 * does. A test shapes its launch options and environment first, since the environment is handed
 * over to make. Rounds finish in their own time, so checks that depend on them first drive the
 * main executor with settleTodoRounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/notifications/notification_navigation.hpp"
#include "core/notifications/notification_response.hpp"
#include "core/todos/in_memory_todo_cloud.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/commands/thread_pane_action.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/todos/desktop_todo_reminder_scheduler.hpp"
#include "ui/todos/recording_todo_reminder_scheduler.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_services.hpp"

namespace velmo {
namespace {

bool offersTodoCommand(const AppSession& session, const std::string& id) {
    const std::vector<PaletteCommand> commands = session.commandRegistry()->commands(CommandContext{});
    return std::any_of(commands.begin(), commands.end(), [&id](const PaletteCommand& each) { return each.id == id; });
}

TEST_F(AppSessionTest, APracticeRunKeepsItsTodosInThePracticeDatabaseAndEachModelGetsItsOwnList) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    auto session = make(options, environment(noStack()));
    const auto first = session->model.get()->todos.get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(session->store());
    EXPECT_TRUE(AppSession::sameDatabase(first->store, *session->store()));
    EXPECT_NE(first->lookup, nullptr) << "the practice mailbox finds the linked threads";
    EXPECT_TRUE(offersTodoCommand(*session, "todo.today"));

    // The strong pointer first still keeps the old list alive, so lock() yields it below and the
    // new list cannot reuse its address; the comparison therefore tells two lists apart.
    std::weak_ptr<TodoListModel> released = first;
    session->rebuildPractice(InboxScenario::small);
    const auto& rebuilt = session->model.get();
    ASSERT_NE(rebuilt->todos.get(), nullptr);
    EXPECT_NE(rebuilt->todos.get(), released.lock());
    EXPECT_TRUE(AppSession::sameDatabase(rebuilt->todos.get()->store, *session->store()));

    // The reading toolbar's to-do action opens the to-do tray; with nothing in view, for a typed one.
    rebuilt->performHostAction(ThreadPaneAction::todo);
    EXPECT_EQ(rebuilt->trays.tray.get(), InboxTray{InboxTray::Todo{}});
    EXPECT_EQ(rebuilt->todoTrayTitle(), "New to-do");
}

// A store run has two databases, the one shown and the session's own store. makeTodoList prefers
// the shown one, so the second comparison has to be false.
TEST_F(AppSessionTest, AStoreRunKeepsItsTodosBesideTheMailItShows) {
    auto session = make(storeRun("box.sqlite", 2), environment(noStack()));
    ASSERT_TRUE(session->database.get());
    const auto& list = session->model.get()->todos.get();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(list->store, *session->database.get()));
    EXPECT_FALSE(AppSession::sameDatabase(list->store, *session->store()));
    EXPECT_NE(list->lookup, nullptr) << "the store source finds the linked threads";
}

// Runs the main executor until the to-do services rest: no round runs, and so none is owed, since
// one is owed only while another runs and begins the moment that one ends.
void settleTodoRounds(ManualMainExecutor& main, const AppSession& session) {
    main.runUntilIdle();
    // Ten seconds bounds the wait; a round still running then fails the test at this expectation
    // rather than hanging it.
    EXPECT_TRUE(main.runUntil([&] { return !session.todoServices()->isRoundRunning(); }, std::chrono::milliseconds(10'000)));
}

TEST_F(AppSessionTest, AScriptedRunRecordsItsRemindersAndSyncsItsTodosInMemory) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    options.isScripted = true;
    AppSession::Environment given = environment(noStack());
    given.notificationDesktop.recordFolder = home.path() / "records";
    auto session = make(options, std::move(given));
    ASSERT_TRUE(session->todoServices());
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordingTodoReminderScheduler>(session->todoServices()->scheduler()));
    const auto cloud = session->todoServices()->memoryCloud();
    ASSERT_TRUE(cloud);
    const auto& list = session->model.get()->todos.get();
    ASSERT_TRUE(list);
    const std::optional<std::string> id = list->add("Call Ann", TodoWhen::none());
    ASSERT_TRUE(id);
    // The record reaches the cloud at some later turn, so the executor runs until it is there. The
    // reminder file is looked for only after the rounds have come to rest.
    EXPECT_TRUE(main.runUntil([&] { return cloud->records().contains(*id); }, std::chrono::milliseconds(10'000)));
    settleTodoRounds(main, *session);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "records" / "velmo-todo-reminders.txt"));
}

// Apart from the name of the store file, the two sessions differ only in recordsNotifications, and
// that one flag is enough to swap the desktop scheduler for the recording one.
TEST_F(AppSessionTest, AnOrdinaryRunSchedulesOnTheDesktopAndSyncsNothing) {
    auto session = make(storeRun("box.sqlite", 2), environment(noStack()));
    EXPECT_TRUE(std::dynamic_pointer_cast<DesktopTodoReminderScheduler>(session->todoServices()->scheduler()));
    EXPECT_FALSE(session->todoServices()->memoryCloud());
    LaunchOptions recording = storeRun("other.sqlite", 2);
    recording.recordsNotifications = true;
    auto recorded = make(recording, environment(noStack()));
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordingTodoReminderScheduler>(recorded->todoServices()->scheduler()));
}

TEST_F(AppSessionTest, EachDayZoneAndClockChangeRefreshesTodayAndAsksOneRound) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    AppSession::Environment given = environment(noStack());
    // The test and the session's clock closure share this one value, so adding to it moves the
    // session's time without rebuilding anything. It starts at 23:00 on 5 March 2026.
    auto now = std::make_shared<WallTime>(*Calendar::current().dateFrom({.year = 2026, .month = 3, .day = 5, .hour = 23}));
    given.clock = [now] { return *now; };
    auto session = make(options, std::move(given));
    const auto& list = session->model.get()->todos.get();
    ASSERT_TRUE(list);
    settleTodoRounds(main, *session);
    // The practice engine writes its database on its own workers, and each book a write brings
    // asks a round through the list's change hook at any later time: only the time changes count.
    list->onChange = nullptr;
    const TodoDay first = list->today.get();
    const auto& inbox = *session->model.get();
    const auto firstDay = inbox.day.get();
    ASSERT_TRUE(firstDay);
    using Report = void (ScriptedTimeChanges::*)(Calendar);
    // Member pointers put the three kinds of change through the same checks. The calendar reported
    // is the current one each time, so the day moves because the clock did, not because of a new
    // zone.
    for (const Report report : {&ScriptedTimeChanges::passMidnight, &ScriptedTimeChanges::changeZone,
                                &ScriptedTimeChanges::stepClock}) {
        *now += std::chrono::hours(24);
        // Counted after the earlier rounds have ended and before the report, so that the
        // difference belongs to this change alone.
        const std::size_t rounds = session->todoServices()->roundsBegun();
        ((*timeChanges).*report)(Calendar::current());
        settleTodoRounds(main, *session);
        // Exactly one more: the clock step also calls wallClockSet, and that must not bring a
        // second to-do round.
        EXPECT_EQ(session->todoServices()->roundsBegun(), rounds + 1);
        EXPECT_NE(list->today.get(), first);
    }
    EXPECT_EQ(list->today.get(), first.adding(3, Calendar::current()));
    EXPECT_EQ(inbox.day.get(), *firstDay + 3);
}

TEST_F(AppSessionTest, ADateChangeWithoutAToDoListStillAsksForARound) {
    LaunchOptions options;
    options.keepsOffUserData = true;
    AppSession::Environment given = environment(noStack());
    given.openPracticeStore = []() -> Store { throw std::runtime_error("no practice database"); };
    auto session = make(options, std::move(given));
    ASSERT_FALSE(session->model.get()->todos.get());
    const std::size_t rounds = session->todoServices()->roundsBegun();
    timeChanges->passMidnight(Calendar::current());
    settleTodoRounds(main, *session);
    EXPECT_EQ(session->todoServices()->roundsBegun(), rounds + 1);
}

TEST_F(AppSessionTest, AReminderAnswerMarksItsToDoDoneOrShowsIt) {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    options.recordsNotifications = true;
    AppSession::Environment given = environment(noStack());
    given.notificationDesktop.recordFolder = home.path() / "records";
    auto session = make(options, std::move(given));
    const auto& notifications = session->notifications.get();
    ASSERT_TRUE(notifications);
    ASSERT_TRUE(notifications->respondToTodo);
    const auto& list = session->model.get()->todos.get();
    const std::optional<std::string> id = list->add("Call Ann", TodoWhen::none());
    ASSERT_TRUE(id);
    const auto answer = [&](NotificationResponse response, std::string todoID) {
        return main.run(notifications->respondToTodo(std::move(response), std::move(todoID)));
    };
    const NotificationResponse done{NotificationResponse::Action{NotificationAction::markTodoDone}};
    EXPECT_EQ(answer(done, "forged"), std::nullopt);
    // A real id with an action other than Done: the answer ends before the list is touched, and
    // the next line finds the to-do still open.
    EXPECT_EQ(answer(NotificationResponse{NotificationResponse::Action{NotificationAction::archive}}, *id), std::nullopt);
    EXPECT_FALSE(list->entry(*id)->todo.completedAt);
    EXPECT_EQ(answer(done, *id), std::nullopt);
    EXPECT_TRUE(list->entry(*id)->todo.completedAt);
    // The to-do already has completedAt, so toggleDone is not called; a bare toggle would have
    // reopened it.
    EXPECT_EQ(answer(done, *id), std::nullopt);
    EXPECT_TRUE(list->entry(*id)->todo.completedAt) << "a second Done leaves it done";
    EXPECT_EQ(answer(NotificationResponse{NotificationResponse::Open{}}, *id),
              (NotificationNavigation{NotificationNavigation::Todo{*id}}));
    // The edits above can leave a round running, which is let finish before the session is torn
    // down.
    settleTodoRounds(main, *session);
}

}  // namespace
}  // namespace velmo
