// The session's to-do list: made for each inbox model over the database the window shows.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/random/random_uuid.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/application_locale.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_thread_lookup.hpp"

namespace velmo {

void AppSession::makeTodoList() {
    checkMainThread();
    const auto& inbox = model.get();
    if (!inbox) return;
    // The to-dos live beside the mail shown; the practice mailbox keeps them in its own database.
    std::optional<Store> todoStore = database.get() ? database.get() : store_;
    if (!todoStore) return;
    auto list = TodoListModel::make(std::move(*todoStore),
                                    {.lookup = std::dynamic_pointer_cast<TodoThreadLookup>(source.get()),
                                     .calendar = Calendar::current(),
                                     .locale = ApplicationLocale::current(),
                                     .clock = environment_.clock,
                                     .makeID = [] { return randomUUID(); },
                                     .mainExecutor = environment_.main});
    list->announce = environment_.announce;
    inbox->attachTodos(std::move(list));
}

std::vector<PaletteCommand> AppSession::todoCommands() {
    const auto& inbox = model.get();
    return inbox ? inbox->todoPaletteCommands() : std::vector<PaletteCommand>{};
}

}  // namespace velmo
