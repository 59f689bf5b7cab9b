#include "ui/window/action_undo_registrar.hpp"

#include "ui/inbox/inbox_model.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {

std::optional<std::string> ActionUndoRegistrar::noticeKey(const InboxModel& model) {
    if (model.todoUndoIsNewer()) return "todo " + model.todos.get()->undoNotice.get()->id;
    const auto& notice = model.triageModel.undoNotice.get();
    if (!notice) return std::nullopt;
    return "action " + notice->receipt.id;
}

ActionUndoRegistrar::ActionUndoRegistrar(const std::shared_ptr<InboxModel>& model, UndoManager* undoManager)
    : model_(model), undoManager_(undoManager) {
    if (!model) return;
    noticeKey_ = noticeKey(*model);
    // Only another notice (or the end of both) registers again; other changes of a notice do not.
    notices_ = model->triageModel.undoNotice.subscribe([this] { noticeMayHaveChanged(); });
    todoLists_ = model->todos.subscribe([this] {
        followTodoList();
        noticeMayHaveChanged();
    });
    followTodoList();
    registerAction();
}

ActionUndoRegistrar::~ActionUndoRegistrar() {
    if (undoManager_) undoManager_->removeAllActions(target_.get());
}

void ActionUndoRegistrar::followTodoList() {
    const auto model = model_.lock();
    const auto list = model ? model->todos.get() : nullptr;
    todoNotices_ = list ? list->undoNotice.subscribe([this] { noticeMayHaveChanged(); }) : Subscription();
}

void ActionUndoRegistrar::noticeMayHaveChanged() {
    const auto shown = model_.lock();
    auto key = shown ? noticeKey(*shown) : std::nullopt;
    if (key == noticeKey_) return;
    noticeKey_ = std::move(key);
    registerAction();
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
    if (!model || !model->hasUndoNotice()) {
        undoManager_->removeAllActions(target_.get());
        return;
    }
    target_->model = model_;
    const std::string name = model->todoUndoIsNewer()
                                 ? model->todos.get()->undoNotice.get()->title
                                 : std::string(model->triageModel.undoNotice.get()->receipt.action.menuTitle());
    // The handler registers no redo: the inbox offers its own after an undo. It undoes the newer
    // notice as it stands then, which is the one registered: every change of it registers again.
    undoManager_->replaceActions(
        target_.get(),
        [target = std::weak_ptr<Target>(target_)] {
            const auto held = target.lock();
            if (!held) return;
            if (const auto inbox = held->model.lock()) inbox->undoLatest();
        },
        name);
}

}  // namespace velmo
