#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/todos/todo_menu_popover.hpp"
#include "core/todos/todo_book.hpp"
#include "ui/todos/todo_row_look.hpp"

namespace velmo {

class InboxModel;

// The context menu of the to-do pane's header: the row menu's entries for the pane's to-do,
// filled afresh at each opening, so the done entry names what the click will do. The pane's
// to-do is the selected one, so, unlike the row menu, nothing selects or takes the keyboard
// before acting. Holds the inbox model weakly. Main thread only.
class TodoPaneMenu {
public:
    // A secondary click on `header` (which must outlive the menu) opens it on the pane's to-do.
    TodoPaneMenu(Gtk::Widget& header, std::weak_ptr<InboxModel> inbox);
    ~TodoPaneMenu();
    TodoPaneMenu(const TodoPaneMenu&) = delete;
    TodoPaneMenu& operator=(const TodoPaneMenu&) = delete;

    // Opens the entry's menu at a point of `source` (its middle when none); false without a list.
    bool open(const TodoEntry& entry, Gtk::Widget& source, std::optional<Point> at = std::nullopt);
    // As a click on the entry of the open menu.
    void choose(TodoMenuEntry::Action action);

    [[nodiscard]] bool isOpen() const { return menu_.isOpen(); }
    [[nodiscard]] const std::vector<TodoMenuEntry>& entries() const noexcept { return entries_; }

    static constexpr const char* actionGroupName = "todo-pane-menu";

private:
    Gtk::Widget& header_;
    std::weak_ptr<InboxModel> inbox_;
    TodoMenuPopover menu_;
    std::optional<TodoEntry> entry_;
    std::vector<TodoMenuEntry> entries_;
};

}  // namespace velmo
