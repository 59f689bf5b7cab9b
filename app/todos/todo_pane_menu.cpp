/*
 * Opens the pane's to-do menu and turns the chosen entry into a call on the list model or the
 * inbox. Each step locks the weak inbox again, so it does nothing once the inbox is gone.
 */
#include "app/todos/todo_pane_menu.hpp"

#include <string>
#include <utility>

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {

TodoPaneMenu::TodoPaneMenu(Gtk::Widget& header, std::weak_ptr<InboxModel> inbox)
    : header_(header), inbox_(std::move(inbox)), menu_(header, actionGroupName) {
    // With no to-do in the pane this returns false, as when the menu fails to open.
    menu_.openOnSecondaryClick(header_, [this](Point at) {
        const auto inbox = inbox_.lock();
        const auto list = inbox ? inbox->todos.get() : nullptr;
        const auto entry = list ? list->paneEntry() : std::nullopt;
        return entry && open(*entry, header_, at);
    });
}

TodoPaneMenu::~TodoPaneMenu() = default;

bool TodoPaneMenu::open(const TodoEntry& entry, Gtk::Widget& source, std::optional<Point> at) {
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list) return false;
    auto entries = TodoMenuEntry::of(entry, list->paneMail(entry).has_value(), TodoKeys::shared());
    // A click finds its action by index in entries_, so entries_ must match the lines on show. It
    // is therefore replaced only after the popover has opened.
    if (!menu_.open(todoMenuLines(entries), source, at, [this](std::size_t index) { choose(entries_[index].action); })) {
        return false;
    }
    entries_ = std::move(entries);
    entry_ = entry;
    return true;
}

void TodoPaneMenu::choose(TodoMenuEntry::Action action) {
    // Closed before the action changes the list or opens the tray.
    menu_.close();
    const auto inbox = inbox_.lock();
    const auto list = inbox ? inbox->todos.get() : nullptr;
    if (!list || !entry_) return;
    const std::string id = entry_->todo.id;
    using Action = TodoMenuEntry::Action;
    switch (action) {
        case Action::toggleDone: list->toggleDone(id); break;
        case Action::when: inbox->openTodoTray({TodoTrayState::Existing{id}}); break;
        case Action::addStep: list->beginNewStep(); break;
        case Action::openMail: list->openPaneMail(); break;
        case Action::remove: list->remove(id); break;
    }
}

}  // namespace velmo
