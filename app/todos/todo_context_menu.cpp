#include "app/todos/todo_context_menu.hpp"

#include <string>
#include <utility>

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

TodoContextMenu::TodoContextMenu(Gtk::Widget& host, std::weak_ptr<InboxModel> inbox)
    : inbox_(std::move(inbox)), menu_(host, actionGroupName) {}

TodoContextMenu::~TodoContextMenu() = default;

bool TodoContextMenu::open(const TodoEntry& entry, Gtk::Widget& source, std::optional<Point> at) {
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list) return false;
    auto entries = TodoMenuEntry::of(entry, list->paneMail(entry).has_value(), TodoKeys::shared());
    const auto lines = todoMenuLines(entries);
    if (!menu_.open(lines, source, at, [this](std::size_t index) { choose(entries_[index].action); })) return false;
    entries_ = std::move(entries);
    entry_ = entry;
    return true;
}

void TodoContextMenu::choose(TodoMenuEntry::Action action) {
    menu_.close();
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list || !entry_) return;
    const std::string id = entry_->todo.id;
    using Action = TodoMenuEntry::Action;
    switch (action) {
        case Action::toggleDone: list->toggleDone(id); break;
        case Action::when:
            // The tray edits the selected row, so the row is selected before it opens.
            inbox->selectTodoRow(id, false);
            inbox->openTodoTray({TodoTrayState::Existing{id}});
            break;
        case Action::addStep:
            inbox->selectTodoRow(id, true);
            list->beginNewStep();
            break;
        case Action::openMail:
            inbox->selectTodoRow(id, false);
            list->openPaneMail();
            break;
        case Action::remove: list->remove(id); break;
    }
}

bool TodoContextMenu::isOpen() const { return menu_.isOpen(); }

}  // namespace velmo
