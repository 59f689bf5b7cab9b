#pragma once
#include <memory>
#include <optional>
#include <string>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxModel;
class UndoManager;

// Mirrors the newer of the inbox's and the to-do list's undo notices in the window's undo manager,
// so the Edit menu's Undo undoes what Ctrl+Z would: one registration while a notice stands, named
// by the inbox's action ("Undo Archive") or by the to-do change ("Undo To-do removed"), none once
// both are undone, dismissed or expired. The model is held weakly. Main thread only.
class ActionUndoRegistrar {
public:
    // Registers for the notice shown now, then follows the newer notice: a new receipt or to-do
    // change, and the to-do list the inbox attaches.
    ActionUndoRegistrar(const std::shared_ptr<InboxModel>& model, UndoManager* undoManager);
    ~ActionUndoRegistrar();
    ActionUndoRegistrar(const ActionUndoRegistrar&) = delete;
    ActionUndoRegistrar& operator=(const ActionUndoRegistrar&) = delete;

    // The window's undo manager changed (none: the window has none now).
    void setUndoManager(UndoManager* undoManager);
    // Withdraws this registrar's action and registers one for the notice on show, if any.
    void registerAction();

private:
    // What the registrations are made with: one per registrar, holding the model weakly.
    struct Target {
        std::weak_ptr<InboxModel> model;
    };

    std::weak_ptr<InboxModel> model_;
    UndoManager* undoManager_;
    std::shared_ptr<Target> target_ = std::make_shared<Target>();
    // Names the notice registered for: its kind and its receipt's or change's id.
    [[nodiscard]] static std::optional<std::string> noticeKey(const InboxModel& model);
    void noticeMayHaveChanged();
    void followTodoList();

    std::optional<std::string> noticeKey_;
    Subscription notices_;
    Subscription todoLists_;
    Subscription todoNotices_;
};

}  // namespace velmo
