#include "app/todos/step_menu.hpp"

#include <utility>

#include "ui/todos/todo_list_model.hpp"

namespace velmo {

StepMenu::StepMenu(Gtk::Widget& row, std::weak_ptr<TodoListModel> todos, std::string stepID)
    : row_(row), todos_(std::move(todos)), stepID_(std::move(stepID)), menu_(row, actionGroupName) {
    menu_.openOnSecondaryClick(row_, [this](Point at) { return open(at); });
}

StepMenu::~StepMenu() = default;

bool StepMenu::open(std::optional<Point> at) {
    const auto todos = todos_.lock();
    const auto step = todos ? todos->todo(stepID_) : std::nullopt;
    if (!step) return false;
    auto entries = StepMenuEntry::of(*step, TodoKeys::shared());
    if (!menu_.open(todoMenuLines(entries), row_, at, [this](std::size_t index) { choose(entries_[index].action); })) {
        return false;
    }
    entries_ = std::move(entries);
    return true;
}

void StepMenu::choose(StepMenuEntry::Action action) {
    menu_.close();
    const auto todos = todos_.lock();
    if (!todos) return;
    using Action = StepMenuEntry::Action;
    switch (action) {
        case Action::toggleDone: todos->toggleStepDone(stepID_); break;
        case Action::moveUp: todos->moveStepBy(stepID_, -1); break;
        case Action::moveDown: todos->moveStepBy(stepID_, +1); break;
        case Action::remove: todos->removeStep(stepID_); break;
    }
}

}  // namespace velmo
