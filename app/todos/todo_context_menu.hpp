#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "app/todos/todo_menu_popover.hpp"
#include "core/todos/todo_book.hpp"
#include "ui/design/geometry.hpp"
#include "ui/todos/todo_row_look.hpp"

namespace velmo {

class InboxModel;

// A to-do row's context menu: one popover menu, filled afresh each time it opens with the entries
// for the to-do then (its state, whether its mail can be opened), each title carrying its key cap;
// the entries bind no key of their own. Choosing one acts on the models at once. It holds the
// inbox model weakly. Main thread only.
class TodoContextMenu {
public:
    // The popover hangs from `host`, which must outlive the menu.
    TodoContextMenu(Gtk::Widget& host, std::weak_ptr<InboxModel> inbox);
    ~TodoContextMenu();
    TodoContextMenu(const TodoContextMenu&) = delete;
    TodoContextMenu& operator=(const TodoContextMenu&) = delete;

    // Opens the entry's menu at a point of `source` (its middle when none); false without a list.
    bool open(const TodoEntry& entry, Gtk::Widget& source, std::optional<Point> at = std::nullopt);
    // As a click on the entry of the open menu.
    void choose(TodoMenuEntry::Action action);

    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] const std::vector<TodoMenuEntry>& entries() const noexcept { return entries_; }
    [[nodiscard]] Gtk::PopoverMenu& popover() noexcept { return menu_.popover(); }

    static constexpr const char* actionGroupName = "todo-menu";

private:
    std::weak_ptr<InboxModel> inbox_;
    TodoMenuPopover menu_;
    std::optional<TodoEntry> entry_;
    std::vector<TodoMenuEntry> entries_;
};

}  // namespace velmo
