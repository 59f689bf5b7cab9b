#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "ui/todos/todo_pane_look.hpp"
#include "ui/todos/todo_pane_mail.hpp"

namespace velmo {

class ControlStateReader;
class KeyHint;
class StyledButton;
class TodoListModel;

// The linked mail at the foot of the to-do pane: one bare button spanning the column whose card
// shows the sender with the open-mail key, the subject and the snippet's first line, on the hover
// ground while the pointer is over it; a click opens the thread in the reading pane. Assistive
// technologies meet the button alone, named for the mail. Holds the list model weakly. Main
// thread only.
class TodoPaneMailBlock : public SingleChildWidget {
public:
    TodoPaneMailBlock(const TodoPaneMail& mail, std::weak_ptr<TodoListModel> todos);
    ~TodoPaneMailBlock() override;

    // Shows another mail (the lookup found newer details).
    void show(const TodoPaneMail& mail);

    [[nodiscard]] const TodoPaneMailLook& look() const noexcept { return look_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] const Gtk::Label& sender() const noexcept { return sender_; }
    [[nodiscard]] const Gtk::Label& subject() const noexcept { return subject_; }
    [[nodiscard]] const Gtk::Label& firstLine() const noexcept { return firstLine_; }

private:
    class Card;

    std::weak_ptr<TodoListModel> todos_;
    TodoPaneMailLook look_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, static_cast<int>(TodoPaneMailLook::kSpacing)};
    Gtk::Box header_{Gtk::Orientation::HORIZONTAL, static_cast<int>(TodoPaneMailLook::kHeaderSpacing)};
    Gtk::Label sender_;
    Gtk::Label subject_;
    Gtk::Label firstLine_;
    std::unique_ptr<KeyHint> key_;
    std::unique_ptr<Card> card_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<ControlStateReader> state_;
};

}  // namespace velmo
