#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/todos/todo_menu_popover.hpp"
#include "core/todos/todo.hpp"
#include "ui/todos/todo_pane_look.hpp"

namespace velmo {

class TodoListModel;

// The context menu of one step row of the to-do pane, filled afresh from the step as it is at
// each opening. Holds the list model weakly. Main thread only.
class StepMenu {
public:
    // A secondary click on `row` (which must outlive the menu) opens it on the step `stepID`.
    StepMenu(Gtk::Widget& row, std::weak_ptr<TodoListModel> todos, std::string stepID);
    ~StepMenu();
    StepMenu(const StepMenu&) = delete;
    StepMenu& operator=(const StepMenu&) = delete;

    // The row shows another step.
    void setStepID(std::string stepID) { stepID_ = std::move(stepID); }
    // Opens the step's menu at a point of the row (its middle when none); false when the model or
    // the step is gone.
    bool open(std::optional<Point> at = std::nullopt);
    // As a click on the entry of the open menu.
    void choose(StepMenuEntry::Action action);

    [[nodiscard]] bool isOpen() const { return menu_.isOpen(); }
    [[nodiscard]] const std::vector<StepMenuEntry>& entries() const noexcept { return entries_; }

    static constexpr const char* actionGroupName = "todo-step-menu";

private:
    Gtk::Widget& row_;
    std::weak_ptr<TodoListModel> todos_;
    std::string stepID_;
    TodoMenuPopover menu_;
    std::vector<StepMenuEntry> entries_;
};

}  // namespace velmo
