#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/todos/todo_row_look.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class HoverHintSource;
class InboxModel;
class StyledButton;
class SymbolView;
class TodoListModel;

// The open thread's to-do in one line: a button that marks it done and one, labelled with its
// title and due text, that opens the to-do tray on it. The oldest open to-do linked to the thread
// shows; with no to-do list, no thread or no open to-do of it the line takes no room. Neither
// button takes the keyboard: the to-do keys are what their hover hints name. Follows the inbox
// model's to-do list, attached before or after it is made; holds the model weakly. Main thread only.
class TodoLine : public Gtk::Box {
public:
    TodoLine(const std::shared_ptr<InboxModel>& inbox, std::optional<ThreadSummary> thread);
    ~TodoLine() override;
    TodoLine(const TodoLine&) = delete;
    TodoLine& operator=(const TodoLine&) = delete;

    // The to-do shown; none while the line is hidden.
    [[nodiscard]] const std::optional<std::string>& todoID() const noexcept { return todoID_; }
    [[nodiscard]] const std::optional<TodoLineLook>& look() const noexcept { return look_; }
    [[nodiscard]] StyledButton& doneButton() noexcept { return *done_; }
    [[nodiscard]] StyledButton& whenButton() noexcept { return *when_; }
    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }

private:
    void follow();
    void refresh();
    [[nodiscard]] std::shared_ptr<TodoListModel> listModel() const;

    std::weak_ptr<InboxModel> inbox_;
    std::optional<ThreadSummary> thread_;
    std::weak_ptr<TodoListModel> followed_;
    std::optional<std::string> todoID_;
    std::optional<TodoLineLook> look_;
    std::unique_ptr<SymbolView> checkIcon_;
    std::unique_ptr<StyledButton> done_;
    Gtk::Label text_;
    std::unique_ptr<StyledButton> when_;
    std::unique_ptr<HoverHintSource> doneHint_;
    std::unique_ptr<HoverHintSource> whenHint_;
    std::vector<Subscription> listSubscriptions_;
    Subscription todos_;
};

}  // namespace velmo
