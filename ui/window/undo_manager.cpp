#include "ui/window/undo_manager.hpp"

#include <algorithm>
#include <iterator>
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
    if (removed == 0) return;
    // The place of the last registration may have moved: nothing is named after a withdrawal.
    lastRegistered_ = Stack::none;
    onChange.notify();
}

void UndoManager::replaceActions(Target target, std::function<void()> handler, std::string name) {
    std::erase_if(undoActions_, [target](const Action& action) { return action.target == target; });
    undoActions_.push_back({target, std::move(handler), std::move(name), true});
    lastRegistered_ = Stack::undo;
    lastRegisteredIndex_ = undoActions_.size() - 1;
    onChange.notify();
}

void UndoManager::registerUndo(Target target, std::function<void()> handler) {
    if (isUndoing_) {
        redoActions_.push_back({target, std::move(handler), {}});
        lastRegistered_ = Stack::redo;
        lastRegisteredIndex_ = redoActions_.size() - 1;
    } else {
        // A new change makes what was undone before it no longer redoable.
        if (!isRedoing_) redoActions_.clear();
        // A change registered while a notice shows (a space saved, redone or moved meanwhile) goes
        // under the notice's action, which the notice's key undoes first.
        auto at = undoActions_.end();
        while (at != undoActions_.begin() && std::prev(at)->standsForNotice) --at;
        at = undoActions_.insert(at, {target, std::move(handler), {}});
        lastRegistered_ = Stack::undo;
        lastRegisteredIndex_ = static_cast<std::size_t>(at - undoActions_.begin());
    }
    onChange.notify();
}

void UndoManager::setActionName(std::string name) {
    std::vector<Action>* actions = nullptr;
    if (lastRegistered_ == Stack::undo) actions = &undoActions_;
    if (lastRegistered_ == Stack::redo) actions = &redoActions_;
    if (!actions || lastRegisteredIndex_ >= actions->size()) return;
    Action& named = (*actions)[lastRegisteredIndex_];
    if (named.name == name) return;
    named.name = std::move(name);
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
