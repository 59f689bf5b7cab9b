#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/values/thread_pane_action.hpp"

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

TEST_F(AppSessionTest, AStoreRunKeepsItsTodosBesideTheMailItShows) {
    auto session = make(storeRun("box.sqlite", 2), environment(noStack()));
    ASSERT_TRUE(session->database.get());
    const auto& list = session->model.get()->todos.get();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(list->store, *session->database.get()));
    EXPECT_FALSE(AppSession::sameDatabase(list->store, *session->store()));
    EXPECT_NE(list->lookup, nullptr) << "the store source finds the linked threads";
}

}  // namespace
}  // namespace velmo
