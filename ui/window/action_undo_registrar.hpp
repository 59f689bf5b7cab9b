#pragma once
#include <memory>
#include <optional>
#include <string>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class InboxModel;
class UndoManager;

// Mirrors the inbox's undo notice in the window's undo manager, so the Edit menu's Undo undoes the
// action behind the notice exactly as the notice does: one registration while a notice stands,
// named by its action ("Undo Archive"), none once it is undone, dismissed or expired. The model is
// held weakly. Main thread only.
class ActionUndoRegistrar {
public:
    // Registers for the notice shown now, then follows the notice's receipt.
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
    std::optional<std::string> receiptID_;
    Subscription notices_;
};

}  // namespace velmo
