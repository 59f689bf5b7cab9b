#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace velmo {

// The window's undo machinery, which its Edit menu offers: a stack of undo actions, each made by
// a target that may withdraw all of its own, the newest named for the menu item. Undoing runs the
// newest action once and drops it. Main thread only.
class UndoManager {
public:
    using Target = const void*;

    // Withdraws every action the target registered.
    void removeAllActions(Target target);
    // Withdraws the target's actions and registers one named action in their place, told as one
    // change: a menu that follows the stack rebuilds its item at most once, and not at all when the
    // name stays.
    void replaceActions(Target target, std::function<void()> handler, std::string name);

    [[nodiscard]] bool canUndo() const noexcept { return !actions_.empty(); }
    // "Undo Archive" for a named action, else "Undo".
    [[nodiscard]] std::string undoMenuItemTitle() const;
    // Runs and drops the newest action; nothing without one.
    void undo();

    // Told after every change of the stack or of its newest name.
    ObserverList<> onChange;

private:
    struct Action {
        Target target;
        std::function<void()> handler;
        std::string name;
    };
    std::vector<Action> actions_;
};

}  // namespace velmo
