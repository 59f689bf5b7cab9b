#include "ui/window/undo_manager.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

void UndoManager::removeAllActions(Target target) {
    const auto removed = std::erase_if(actions_, [target](const Action& action) { return action.target == target; });
    if (removed > 0) onChange.notify();
}

void UndoManager::replaceActions(Target target, std::function<void()> handler, std::string name) {
    std::erase_if(actions_, [target](const Action& action) { return action.target == target; });
    actions_.push_back({target, std::move(handler), std::move(name)});
    onChange.notify();
}

std::string UndoManager::undoMenuItemTitle() const {
    if (actions_.empty() || actions_.back().name.empty()) return "Undo";
    return "Undo " + actions_.back().name;
}

void UndoManager::undo() {
    if (actions_.empty()) return;
    // Dropped before it runs, so the handler sees the stack without itself.
    auto handler = std::move(actions_.back().handler);
    actions_.pop_back();
    if (handler) handler();
    onChange.notify();
}

}  // namespace velmo
