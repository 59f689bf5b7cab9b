#include "ui/window/action_undo_registrar.hpp"

#include "ui/inbox/inbox_model.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {
namespace {

std::optional<std::string> receiptOf(const InboxModel& model) {
    const auto& notice = model.triageModel.undoNotice.get();
    if (!notice) return std::nullopt;
    return notice->receipt.id;
}

}  // namespace

ActionUndoRegistrar::ActionUndoRegistrar(const std::shared_ptr<InboxModel>& model, UndoManager* undoManager)
    : model_(model), undoManager_(undoManager) {
    if (!model) return;
    receiptID_ = receiptOf(*model);
    // Only a new receipt (or its end) registers again; other changes of the notice do not.
    notices_ = model->triageModel.undoNotice.subscribe([this] {
        const auto shown = model_.lock();
        auto receipt = shown ? receiptOf(*shown) : std::nullopt;
        if (receipt == receiptID_) return;
        receiptID_ = std::move(receipt);
        registerAction();
    });
    registerAction();
}

ActionUndoRegistrar::~ActionUndoRegistrar() {
    if (undoManager_) undoManager_->removeAllActions(target_.get());
}

void ActionUndoRegistrar::setUndoManager(UndoManager* undoManager) {
    if (undoManager == undoManager_) return;
    if (undoManager_) undoManager_->removeAllActions(target_.get());
    undoManager_ = undoManager;
    registerAction();
}

void ActionUndoRegistrar::registerAction() {
    if (!undoManager_) return;
    const auto model = model_.lock();
    if (!model || !model->triageModel.undoNotice.get()) {
        undoManager_->removeAllActions(target_.get());
        return;
    }
    target_->model = model_;
    // The handler registers no redo: the inbox offers its own after an undo.
    undoManager_->replaceActions(
        target_.get(),
        [target = std::weak_ptr<Target>(target_)] {
            const auto held = target.lock();
            if (!held) return;
            if (const auto inbox = held->model.lock()) inbox->triageModel.undo();
        },
        std::string(model->triageModel.undoNotice.get()->receipt.action.menuTitle()));
}

}  // namespace velmo
