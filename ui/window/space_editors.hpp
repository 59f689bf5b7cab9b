#pragma once
// The undo and redo of space changes made anywhere in the main window: saving a space from its
// editor, choosing its icon or colour, and moving it. The window makes one of each for its models,
// installs them on the inbox model's hooks and offers their undo and redo through its undo manager,
// its Edit menu and the command palette. Each registers with itself as the target and withdraws
// its registrations when it goes. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/mailbox/space_summary.hpp"

namespace velmo {

class InboxModel;
class UndoManager;

// Saving a space, new ("New Space") or edited ("Edit Space").
class SpaceEditUndo {
public:
    SpaceEditUndo(std::shared_ptr<InboxModel> model, UndoManager* undoManager);
    ~SpaceEditUndo();
    SpaceEditUndo(const SpaceEditUndo&) = delete;
    SpaceEditUndo& operator=(const SpaceEditUndo&) = delete;

    // Registers the undo of a save the model has made already: the space before (none for a new
    // one) comes back, or the new space goes with its Gmail label off the threads it took, which
    // its redo puts back in.
    void record(const std::optional<SpaceEdit>& before, const SpaceEdit& after, std::vector<ThreadID> threads = {});

private:
    void undoSave(const std::optional<SpaceEdit>& before, const SpaceEdit& after, const std::vector<ThreadID>& threads);
    void redoSave(const SpaceEdit& after, const std::optional<SpaceEdit>& before, const std::vector<ThreadID>& threads);
    void name(const std::optional<SpaceEdit>& before);

    std::shared_ptr<InboxModel> model_;
    UndoManager* undoManager_;
};

// A space's icon ("Change Icon") and colour ("Change Icon Colour").
class SpaceIconEditor {
public:
    SpaceIconEditor(std::shared_ptr<InboxModel> model, UndoManager* undoManager);
    ~SpaceIconEditor();
    SpaceIconEditor(const SpaceIconEditor&) = delete;
    SpaceIconEditor& operator=(const SpaceIconEditor&) = delete;

    // Changes it through the model and registers its undo; a space the sidebar does not list or
    // the value it has already registers nothing.
    void chooseIcon(Icon icon, const std::string& spaceID);
    void chooseTint(SpaceTint tint, const std::string& spaceID);

    // The palette's undo and redo: "app.undo" while there is something to undo, then "app.redo"
    // while there is something to redo, each titled as the Edit menu's item. Each command holds
    // the undo manager by this editor's life: run after the editor went, nothing happens.
    [[nodiscard]] std::vector<PaletteCommand> undoCommands() const;

private:
    std::shared_ptr<InboxModel> model_;
    UndoManager* undoManager_;
    // Outlived by the commands the palette keeps; tells them whether the undo manager still is.
    std::shared_ptr<UndoManager*> held_;
};

// Moving a space one place ("Move Space").
class SpaceOrderEditor {
public:
    SpaceOrderEditor(std::shared_ptr<InboxModel> model, UndoManager* undoManager);
    ~SpaceOrderEditor();
    SpaceOrderEditor(const SpaceOrderEditor&) = delete;
    SpaceOrderEditor& operator=(const SpaceOrderEditor&) = delete;

    // Moves it through the model and registers the undo; a move past either end registers nothing.
    void moveSpace(const std::string& spaceID, bool up);
    // Registers the undo of a move the model has made already, given the order before it.
    void registerMove(std::vector<std::string> previousOrder);

private:
    void restore(const std::vector<std::string>& order);

    std::shared_ptr<InboxModel> model_;
    UndoManager* undoManager_;
};

// The three editors of one generation of the window's models, installed on the model's hooks
// while they live (the hooks are emptied when they go).
class SpaceEditors {
public:
    SpaceEditors(const std::shared_ptr<InboxModel>& model, UndoManager* undoManager);
    ~SpaceEditors();
    SpaceEditors(const SpaceEditors&) = delete;
    SpaceEditors& operator=(const SpaceEditors&) = delete;

    [[nodiscard]] SpaceEditUndo& edits() noexcept { return edits_; }
    [[nodiscard]] SpaceIconEditor& icons() noexcept { return icons_; }
    [[nodiscard]] SpaceOrderEditor& order() noexcept { return order_; }

private:
    std::shared_ptr<InboxModel> model_;
    SpaceEditUndo edits_;
    SpaceIconEditor icons_;
    SpaceOrderEditor order_;
};

}  // namespace velmo
