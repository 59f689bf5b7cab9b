#include "ui/window/undo_manager.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

std::string menuTitle(const char* verb, const std::string& name) {
    if (name.empty()) return verb;
    return std::string(verb) + " " + name;
}

}  // namespace

void UndoManager::removeAllActions(Target target) {
    const auto mine = [target](const Action& action) { return action.target == target; };
    const auto removed = std::erase_if(undoActions_, mine) + std::erase_if(redoActions_, mine);
    if (removed > 0) onChange.notify();
}

void UndoManager::replaceActions(Target target, std::function<void()> handler, std::string name) {
    std::erase_if(undoActions_, [target](const Action& action) { return action.target == target; });
    undoActions_.push_back({target, std::move(handler), std::move(name)});
    lastRegistered_ = Stack::undo;
    onChange.notify();
}

void UndoManager::registerUndo(Target target, std::function<void()> handler) {
    if (isUndoing_) {
        redoActions_.push_back({target, std::move(handler), {}});
        lastRegistered_ = Stack::redo;
    } else {
        // A new change makes what was undone before it no longer redoable.
        if (!isRedoing_) redoActions_.clear();
        undoActions_.push_back({target, std::move(handler), {}});
        lastRegistered_ = Stack::undo;
    }
    onChange.notify();
}

void UndoManager::setActionName(std::string name) {
    std::vector<Action>* actions = nullptr;
    if (lastRegistered_ == Stack::undo) actions = &undoActions_;
    if (lastRegistered_ == Stack::redo) actions = &redoActions_;
    if (!actions || actions->empty() || actions->back().name == name) return;
    actions->back().name = std::move(name);
    onChange.notify();
}

std::string UndoManager::undoMenuItemTitle() const {
    return menuTitle("Undo", undoActions_.empty() ? std::string() : undoActions_.back().name);
}

std::string UndoManager::redoMenuItemTitle() const {
    return menuTitle("Redo", redoActions_.empty() ? std::string() : redoActions_.back().name);
}

void UndoManager::run(std::vector<Action>& actions, bool& flag) {
    if (actions.empty()) return;
    // Dropped before it runs, so the handler sees the stack without itself.
    auto handler = std::move(actions.back().handler);
    actions.pop_back();
    flag = true;
    if (handler) handler();
    flag = false;
    lastRegistered_ = Stack::none;
    onChange.notify();
}

void UndoManager::undo() { run(undoActions_, isUndoing_); }

void UndoManager::redo() { run(redoActions_, isRedoing_); }

}  // namespace velmo
