#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace velmo {

// The window's undo machinery, which its Edit menu offers: a stack of undo actions and a stack of
// redo actions, each made by a target that may withdraw all of its own, the newest of each named
// for its menu item. Undoing runs the newest undo once and drops it; what it registers meanwhile
// becomes the redo, and what a redo registers the next undo, so a change can be undone and redone
// without end. A registration outside both ends what could be redone. Main thread only.
class UndoManager {
public:
    using Target = const void*;

    // Withdraws every undo and redo the target registered.
    void removeAllActions(Target target);
    // Withdraws the target's undo actions and registers one named undo in their place, told as one
    // change: a menu that follows the stack rebuilds its item at most once, and not at all when the
    // name stays. It leaves the redo stack alone: the inbox offers its own redo. The action stands
    // for a notice on show, whose key undoes it: it stays the newest undo until it is withdrawn or
    // run, so that the menu, the palette and the key all take back the change the notice names.
    void replaceActions(Target target, std::function<void()> handler, std::string name);
    // Registers the reversal of a change just made: the redo while undoing, else an undo (outside a
    // redo, a new change also drops every redo). An undo goes under a standing notice's action.
    void registerUndo(Target target, std::function<void()> handler);
    // Names the action registered last, for the menu items ("Undo New Space", "Redo New Space").
    void setActionName(std::string name);

    [[nodiscard]] bool canUndo() const noexcept { return !undoActions_.empty(); }
    [[nodiscard]] bool canRedo() const noexcept { return !redoActions_.empty(); }
    [[nodiscard]] bool isUndoing() const noexcept { return isUndoing_; }
    [[nodiscard]] bool isRedoing() const noexcept { return isRedoing_; }
    // "Undo Archive" for a named action, else "Undo".
    [[nodiscard]] std::string undoMenuItemTitle() const;
    // "Redo New Space" for a named action, else "Redo".
    [[nodiscard]] std::string redoMenuItemTitle() const;
    // Runs and drops the newest undo; nothing without one.
    void undo();
    // Runs and drops the newest redo; nothing without one.
    void redo();

    // Told after every change of the stacks or of their newest names.
    ObserverList<> onChange;

private:
    struct Action {
        Target target;
        std::function<void()> handler;
        std::string name;
        bool standsForNotice = false;
    };
    enum class Stack { none, undo, redo };
    void run(std::vector<Action>& actions, bool& flag);

    std::vector<Action> undoActions_;
    std::vector<Action> redoActions_;
    // Where the last registration went, which `setActionName` names: its stack and its place there.
    Stack lastRegistered_ = Stack::none;
    std::size_t lastRegisteredIndex_ = 0;
    bool isUndoing_ = false;
    bool isRedoing_ = false;
};

}  // namespace velmo
