/*
 * Gives saved space edits, icon and colour choices and reordering their undo steps. SpaceEditors
 * hooks itself to the model's callbacks and hands each call to one of three helpers. A save is
 * only recorded here, while icon, colour and order changes are made by the helper, which then
 * registers the opposite step. Running a step registers its reverse in turn, so undo and redo keep
 * feeding each other. The undo manager is borrowed and may be null; changes then still go through
 * but leave no step.
 */
#include "ui/window/space_editors.hpp"

#include <utility>

#include "ui/commands/shortcuts.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/window/undo_manager.hpp"

namespace velmo {

namespace {

constexpr const char* kNewSpace = "New Space";
constexpr const char* kEditSpace = "Edit Space";
constexpr const char* kChangeIcon = "Change Icon";
constexpr const char* kChangeIconColour = "Change Icon Colour";
constexpr const char* kMoveSpace = "Move Space";

std::vector<std::string> spaceOrder(const InboxModel& model) {
    std::vector<std::string> ids;
    for (const SpaceSummary& space : model.sidebar->spaces) ids.push_back(space.id);
    return ids;
}

// An action without a keystroke gives none, and its palette command then carries no key.
std::optional<std::string> shortcutKey(ShortcutAction action) {
    const std::optional<KeyStroke> stroke = Shortcuts::stroke(action);
    if (!stroke) return std::nullopt;
    return stroke->hint();
}

}  // namespace

SpaceEditUndo::SpaceEditUndo(std::shared_ptr<InboxModel> model, UndoManager* undoManager)
    : model_(std::move(model)), undoManager_(undoManager) {}

// The registered steps hold a bare this, so they must leave the manager before the object goes. A
// manager that is not null has to outlive this object; the icon and order editors below follow the
// same rule.
SpaceEditUndo::~SpaceEditUndo() {
    if (undoManager_) undoManager_->removeAllActions(this);
}

// No earlier edit means the save made a new space. Undo and redo pass the same before, so the name
// stays the same in both directions.
void SpaceEditUndo::name(const std::optional<SpaceEdit>& before) {
    if (undoManager_) undoManager_->setActionName(before ? kEditSpace : kNewSpace);
}

void SpaceEditUndo::record(const std::optional<SpaceEdit>& before, const SpaceEdit& after, std::vector<ThreadID> threads) {
    if (!undoManager_) return;
    // The step keeps its own copies of both edits and the threads, so later changes to the space
    // do not alter what it restores.
    undoManager_->registerUndo(this, [this, before, after, threads = std::move(threads)] { undoSave(before, after, threads); });
    name(before);
}

void SpaceEditUndo::undoSave(const std::optional<SpaceEdit>& before, const SpaceEdit& after,
                             const std::vector<ThreadID>& threads) {
    if (!model_) return;
    if (before) {
        model_->triageModel.reapplySpaceEdit(*before);
    } else {
        // The removal's own path, so the sidebar, the store and Gmail end as after a removal, with
        // the label off the threads the space took as well.
        model_->sidebarItems.removeSpace(after.id, threads);
    }
    if (!undoManager_) return;
    // Registers the way back, and redoSave ends in record, which registers this method again; the
    // two alternate for as long as the user goes back and forth.
    undoManager_->registerUndo(this, [this, after, before, threads] { redoSave(after, before, threads); });
    name(before);
}

void SpaceEditUndo::redoSave(const SpaceEdit& after, const std::optional<SpaceEdit>& before,
                             const std::vector<ThreadID>& threads) {
    if (model_) model_->triageModel.reapplySpaceEdit(after, threads);
    record(before, after, threads);
}

// The manager's pointer is also boxed in a shared pointer, so that palette commands can hold it
// weakly and notice when the editor is gone.
SpaceIconEditor::SpaceIconEditor(std::shared_ptr<InboxModel> model, UndoManager* undoManager)
    : model_(std::move(model)), undoManager_(undoManager), held_(std::make_shared<UndoManager*>(undoManager)) {}

SpaceIconEditor::~SpaceIconEditor() {
    if (undoManager_) undoManager_->removeAllActions(this);
}

// Serves as its own undo: going from icon A to B registers a call with A, and running that
// registers one with B.
void SpaceIconEditor::chooseIcon(Icon icon, const std::string& spaceID) {
    if (!model_) return;
    const std::optional<Icon> previous = model_->trays.setIcon(icon, spaceID);
    // The icon is already set here; what is skipped is the step. Choosing the icon a space already
    // has would otherwise add an undo that changes nothing.
    if (!previous || *previous == icon || !undoManager_) return;
    undoManager_->registerUndo(this, [this, old = *previous, spaceID] { chooseIcon(old, spaceID); });
    undoManager_->setActionName(kChangeIcon);
}

void SpaceIconEditor::chooseTint(SpaceTint tint, const std::string& spaceID) {
    if (!model_) return;
    const std::optional<SpaceTint> previous = model_->trays.setTint(tint, spaceID);
    if (!previous || *previous == tint || !undoManager_) return;
    undoManager_->registerUndo(this, [this, old = *previous, spaceID] { chooseTint(old, spaceID); });
    undoManager_->setActionName(kChangeIconColour);
}

// Titles and availability are read at the time of the call, so the list has to be built again once
// the undo state changes.
std::vector<PaletteCommand> SpaceIconEditor::undoCommands() const {
    std::vector<PaletteCommand> commands;
    if (!undoManager_) return commands;
    const std::weak_ptr<UndoManager*> weak = held_;
    if (undoManager_->canUndo()) {
        commands.push_back(PaletteCommand{
            .id = "app.undo",
            .title = undoManager_->undoMenuItemTitle(),
            .key = shortcutKey(ShortcutAction::undo),
            .group = PaletteGroup::app,
            .run =
                [weak] {
                    // A command may be run after the editor has gone; the lock then fails and
                    // nothing happens.
                    if (const auto held = weak.lock(); held && *held) (*held)->undo();
                },
        });
    }
    if (undoManager_->canRedo()) {
        commands.push_back(PaletteCommand{
            .id = "app.redo",
            .title = undoManager_->redoMenuItemTitle(),
            .key = shortcutKey(ShortcutAction::redo),
            .group = PaletteGroup::app,
            .run =
                [weak] {
                    if (const auto held = weak.lock(); held && *held) (*held)->redo();
                },
        });
    }
    return commands;
}

SpaceOrderEditor::SpaceOrderEditor(std::shared_ptr<InboxModel> model, UndoManager* undoManager)
    : model_(std::move(model)), undoManager_(undoManager) {}

SpaceOrderEditor::~SpaceOrderEditor() {
    if (undoManager_) undoManager_->removeAllActions(this);
}

void SpaceOrderEditor::moveSpace(const std::string& spaceID, bool up) {
    if (!model_) return;
    // No earlier order comes back when there is nothing to undo, and no step is registered.
    if (auto before = model_->sidebarItems.moveSpace(spaceID, up)) registerMove(std::move(*before));
}

void SpaceOrderEditor::registerMove(std::vector<std::string> previousOrder) {
    if (!undoManager_) return;
    undoManager_->registerUndo(this, [this, order = std::move(previousOrder)] { restore(order); });
    undoManager_->setActionName(kMoveSpace);
}

void SpaceOrderEditor::restore(const std::vector<std::string>& order) {
    if (!model_) return;
    // Must be read before the order is set. Going from b, a back to a, b has to register b, a;
    // read afterwards, it would register the order just restored.
    std::vector<std::string> current = spaceOrder(*model_);
    model_->sidebarItems.setSpaceOrder(order);
    registerMove(std::move(current));
}

// The callbacks hold a bare this, so the object must stay at its address while they are set. A
// model serves one SpaceEditors at a time, since each overwrites these callbacks and clears them
// when it ends.
SpaceEditors::SpaceEditors(const std::shared_ptr<InboxModel>& model, UndoManager* undoManager)
    : model_(model), edits_(model, undoManager), icons_(model, undoManager), order_(model, undoManager) {
    if (!model_) return;
    model_->triageModel.onSaveSpace = [this](std::optional<SpaceEdit> before, std::optional<SpaceEdit> after,
                                             std::vector<ThreadID> threads) {
        if (after) edits_.record(before, *after, std::move(threads));
    };
    model_->onChooseIcon = [this](Icon icon, std::string spaceID) { icons_.chooseIcon(icon, spaceID); };
    model_->onChooseTint = [this](SpaceTint tint, std::string spaceID) { icons_.chooseTint(tint, spaceID); };
    model_->sidebarItems.onMoveSpace = [this](std::string spaceID, bool up) { order_.moveSpace(spaceID, up); };
}

// The model is shared and may live on. This body runs before the three helpers are destroyed, so
// no callback is left pointing at them.
SpaceEditors::~SpaceEditors() {
    if (!model_) return;
    model_->triageModel.onSaveSpace = nullptr;
    model_->onChooseIcon = nullptr;
    model_->onChooseTint = nullptr;
    model_->sidebarItems.onMoveSpace = nullptr;
}

}  // namespace velmo
