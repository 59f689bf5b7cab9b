#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/todos/todo_book.hpp"
#include "ui/observation/observable.hpp"
#include "ui/todos/todo_pane_focus.hpp"

namespace velmo {

class HoverHintSource;
class InboxModel;
class PaneChipLabel;
class PaneTextField;
class StyledButton;
class SymbolView;
class TodoListModel;
class TodoNoteEditor;
class TodoPaneMailBlock;
class TodoPaneMenu;
class TodoPaneSteps;

// One to-do in the reading column: its title field, the done, when and open-mail chips, the
// failure line, the note, the steps and the linked mail. It keeps the drafts and which of its
// fields has the keyboard, in step with the list model's pane state through `TodoPaneFocus`.
// Made afresh for each to-do shown. Main thread only.
class TodoPaneContent : public Gtk::Box {
public:
    TodoPaneContent(std::weak_ptr<InboxModel> inbox, std::shared_ptr<TodoListModel> todos, const TodoEntry& entry);
    ~TodoPaneContent() override;
    TodoPaneContent(const TodoPaneContent&) = delete;
    TodoPaneContent& operator=(const TodoPaneContent&) = delete;

    [[nodiscard]] const std::string& todoID() const noexcept { return id_; }
    // Shows the model as it is now: the entry, its steps and the pane state.
    void refresh();

    [[nodiscard]] PaneTextField& title() noexcept { return *title_; }
    [[nodiscard]] StyledButton& doneChip() noexcept { return *done_; }
    [[nodiscard]] StyledButton& whenChip() noexcept { return *when_; }
    // Present while the to-do is linked to a mail.
    [[nodiscard]] StyledButton* mailChip() noexcept { return mail_.get(); }
    [[nodiscard]] HoverHintSource& doneHint() noexcept { return *doneHint_; }
    [[nodiscard]] const Gtk::Label& whenText() const noexcept { return whenText_; }
    [[nodiscard]] const Gtk::Label& doneText() const noexcept { return doneText_; }
    [[nodiscard]] const Gtk::Label& mailText() const noexcept { return mailText_; }
    [[nodiscard]] const Gtk::Label& failure() const noexcept { return failure_; }
    [[nodiscard]] const Gtk::Label& notePlaceholder() const noexcept { return notePlaceholder_; }
    [[nodiscard]] TodoNoteEditor& note() noexcept { return *note_; }
    [[nodiscard]] TodoPaneSteps& steps() noexcept { return *steps_; }
    [[nodiscard]] TodoPaneMailBlock* mailBlock() noexcept { return mailBlock_.get(); }
    [[nodiscard]] const TodoPaneFocus& focus() const noexcept { return focus_; }
    [[nodiscard]] const std::optional<std::string>& dropTarget() const noexcept { return dropTarget_; }

private:
    [[nodiscard]] TodoPaneFocus::Model model() const;
    [[nodiscard]] std::optional<TodoPaneState::Field> fieldOf(Gtk::Widget* widget) const;
    [[nodiscard]] PaneTextField* field(const TodoPaneState::Field& field);
    void apply(const std::vector<TodoPaneFocus::Call>& calls);
    // Gives the keyboard to the field the focus names, or takes it off the pane's fields.
    void placeKeyboard();
    void windowFocusChanged();
    void followRoot();
    void forgetRoot();
    void showMailChip(const std::optional<std::string>& text, bool isMissing);
    void setDropTarget(std::optional<std::string> target);
    void leaveTitle(bool cancelled);

    std::weak_ptr<InboxModel> inbox_;
    std::shared_ptr<TodoListModel> todos_;
    std::string id_;
    TodoPaneFocus focus_;
    std::optional<std::string> dropTarget_{};
    std::optional<std::optional<TodoPaneState::Field>> seenEditing_{};
    std::string seenTitle_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;

    Gtk::Box band_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 24};
    Gtk::Box header_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Box controls_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<PaneTextField> title_;
    std::unique_ptr<SymbolView> doneIcon_;
    Gtk::Label doneText_;
    std::unique_ptr<PaneChipLabel> doneLabel_;
    std::unique_ptr<StyledButton> done_;
    std::unique_ptr<SymbolView> whenIcon_;
    Gtk::Label whenText_;
    std::unique_ptr<PaneChipLabel> whenLabel_;
    std::unique_ptr<StyledButton> when_;
    std::unique_ptr<SymbolView> mailIcon_;
    Gtk::Label mailText_;
    std::unique_ptr<PaneChipLabel> mailLabel_;
    std::unique_ptr<StyledButton> mail_;
    std::optional<bool> mailMissing_{};
    std::unique_ptr<HoverHintSource> doneHint_;
    std::unique_ptr<HoverHintSource> whenHint_;
    std::unique_ptr<HoverHintSource> mailHint_;
    Gtk::Label failure_;
    Gtk::Overlay noteArea_;
    std::unique_ptr<TodoNoteEditor> note_;
    Gtk::Label notePlaceholder_;
    std::unique_ptr<TodoPaneSteps> steps_;
    std::unique_ptr<TodoPaneMailBlock> mailBlock_;
    std::unique_ptr<TodoPaneMenu> menu_;
    std::vector<Subscription> subscriptions_;
    GObject* watchedRoot_ = nullptr;
    gulong focusWatch_ = 0;
    sigc::connection rootChanged_;
};

// The to-do pane: the selected to-do's content, or "Pick a to-do to see it here." while none is
// selected, on the base surface. It follows the inbox model's to-do list. Main thread only.
class TodoPane : public Gtk::Box {
public:
    static constexpr const char* kEmptyText = "Pick a to-do to see it here.";

    explicit TodoPane(const std::shared_ptr<InboxModel>& inbox);
    ~TodoPane() override;
    TodoPane(const TodoPane&) = delete;
    TodoPane& operator=(const TodoPane&) = delete;

    // Present while a to-do is shown.
    [[nodiscard]] TodoPaneContent* content() noexcept { return content_.get(); }
    [[nodiscard]] const Gtk::Label& emptyState() const noexcept { return empty_; }

private:
    void follow();
    void refresh();

    std::weak_ptr<InboxModel> inbox_;
    std::weak_ptr<TodoListModel> followed_;
    Gtk::Label empty_;
    std::unique_ptr<TodoPaneContent> content_;
    // The keyboard was on a to-do that went and no other to-do showed yet: the list passes
    // through no selection on its way to the next one. Until the main loop is idle.
    bool keepsKeyboard_ = false;
    Subscription todos_;
    std::vector<Subscription> listSubscriptions_;
};

}  // namespace velmo
