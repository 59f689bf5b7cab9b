// The to-do commands of the palette: the two places and a new to-do always, and for the current
// to-do marking it done, its day, and in its pane a step, its mail and deleting it.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/format/number_formatter.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_keys.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

std::vector<PaletteCommand> InboxModel::todoPaletteCommands() {
    const std::shared_ptr<TodoListModel> list = todos.get();
    if (!list) return {};
    const TodoKeys& keys = TodoKeys::shared();
    const std::weak_ptr<InboxModel> weak = weak_from_this();
    const std::optional<TodoPlace> place = list->place.get();

    // In a to-do place the current thread is only the mail it shows; elsewhere the selected one
    // stands in when none is open.
    std::optional<ThreadSummary> thread = openThread.get();
    if (!thread && !place) thread = selectedRowThread();
    std::optional<TodoEntry> current;
    if (place) {
        if (const auto& selected = list->selectedID.get()) current = list->entry(*selected);
    } else if (thread) {
        current = list->openEntry(thread->id);
    }

    std::vector<PaletteCommand> commands;
    const std::int64_t due = list->todayCount();
    commands.push_back({.id = "todo.today",
                        .title = "Go to Today",
                        .detail = due > 0 ? std::optional(countPhrase(due, "to-do")) : std::nullopt,
                        .keywords = {"To-dos", "Due", "Meetings", "Agenda"},
                        .key = keys.today,
                        .group = PaletteGroup::goTo,
                        .isCurrent = place == TodoPlace::today,
                        .run = [weak] {
                            if (const auto inbox = weak.lock()) inbox->showTodoPlace(TodoPlace::today);
                        }});
    const std::int64_t undated = list->undatedCount();
    commands.push_back(
        {.id = "todo.todos",
         .title = "Go to To-dos",
         .detail = undated > 0 ? std::optional(NumberFormatter::integer(locale).string(undated) + " without a date")
                               : std::nullopt,
         .keywords = {"Tasks", "No date", "Upcoming"},
         .group = PaletteGroup::goTo,
         .isCurrent = place == TodoPlace::todos,
         .run = [weak] {
             if (const auto inbox = weak.lock()) inbox->showTodoPlace(TodoPlace::todos);
         }});
    const bool fromThread = thread && list->hasNoOpenTodo(*thread);
    // Outside the to-do places the tray takes the selected or open threads; in one, a typed to-do.
    const bool addsFromThreads = fromThread && !place;
    commands.push_back({.id = "todo.new",
                        .title = fromThread ? "New to-do from this thread" : "New to-do",
                        .keywords = {"Add to-do", "Task", "Remember", "Meeting"},
                        .key = keys.addTodo,
                        .group = fromThread ? PaletteGroup::thread : PaletteGroup::mail,
                        .scope = fromThread ? PaletteCommand::Scope::thread : PaletteCommand::Scope::general,
                        .run = [weak, addsFromThreads] {
                            const auto inbox = weak.lock();
                            if (!inbox) return;
                            if (addsFromThreads) {
                                inbox->addTodo();
                            } else {
                                inbox->openTodoTray({TodoTrayState::Typed{}});
                            }
                        }});
    if (!current) return commands;

    // The commands of the current to-do act on the id taken now, or on the pane's to-do when
    // they run; they keep the list, not the inbox.
    const std::string id = current->todo.id;
    const std::string title = list->presentation(*current).title;
    const bool paneShown = showsTodoPane();
    const PaletteGroup& todoGroup = paneShown ? PaletteGroup::todo : PaletteGroup::thread;
    const auto todoCommand = [&](std::string commandID, std::string commandTitle, std::vector<std::string> keywords,
                                 std::string key, const PaletteGroup& group, std::function<void()> run) {
        commands.push_back({.id = std::move(commandID),
                            .title = std::move(commandTitle),
                            .detail = title,
                            .keywords = std::move(keywords),
                            .key = std::move(key),
                            .group = group,
                            .scope = PaletteCommand::Scope::thread,
                            .run = std::move(run)});
    };
    todoCommand("todo.done", current->todo.completedAt ? "Open to-do again" : "Mark done",
                {"Tick", "Complete", "Finish", "To-do", "Done"}, keys.toggleDone, todoGroup,
                [list, id] { list->toggleDone(id); });
    todoCommand("todo.when", "When", {"Move", "Reschedule", "Day", "Time", "To-do"}, keys.when, todoGroup, [weak, id] {
        if (const auto inbox = weak.lock()) inbox->openTodoTray({TodoTrayState::Existing{id}});
    });
    if (!paneShown) return commands;
    todoCommand("todo.step", "Add a step", {"Subtask", "Sub-to-do", "Checklist", "Step"}, keys.addStep,
                PaletteGroup::todo, [list] { list->beginNewStep(); });
    // Only mail the lookup found here can be opened.
    if (current->todo.threadID && list->threads->contains(id)) {
        todoCommand("todo.mail", "Open mail", {"Thread", "Message", "Source"}, keys.expandThread, PaletteGroup::todo,
                    [list] { list->openPaneMail(); });
    }
    todoCommand("todo.delete", "Delete to-do", {"Remove", "Delete"}, "Delete", PaletteGroup::todo,
                [list, id] { list->remove(id); });
    return commands;
}

}  // namespace velmo
