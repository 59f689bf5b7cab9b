#pragma once
#include <gtkmm/label.h>

#include <memory>

#include "app/trays/undo_pill.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class InboxModel;
class KeyedBarButton;
class StyledButton;
class TodoListModel;

// The bar over the foot of a to-do place for the selected to-do: Done (Open again while it is
// done) and When, which opens the to-do tray on it, each with its key cap; neither does anything
// without a selection. A capsule on the raised surface, heard as the group "Actions for the
// selected to-do". Follows the list's selection and book. Main thread only.
class TodoSelectionBar : public PillFrame {
public:
    TodoSelectionBar(std::shared_ptr<InboxModel> model, std::shared_ptr<TodoListModel> todos);
    ~TodoSelectionBar() override;

    [[nodiscard]] KeyedBarButton& doneButton() noexcept { return *done_; }
    [[nodiscard]] KeyedBarButton& whenButton() noexcept { return *when_; }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    std::shared_ptr<TodoListModel> todos_;
    std::unique_ptr<KeyedBarButton> done_;
    std::unique_ptr<KeyedBarButton> when_;
    Subscription selection_;
    Subscription book_;
};

// "Couldn’t save a to-do" in the danger colour and Try again, which writes every failed to-do
// again. Main thread only.
class TodoFailurePill : public PillFrame {
public:
    explicit TodoFailurePill(std::shared_ptr<TodoListModel> todos);
    ~TodoFailurePill() override;

    static constexpr const char* message = "Couldn\u2019t save a to-do";

    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] StyledButton& tryAgain() noexcept { return *tryAgain_; }

private:
    std::shared_ptr<TodoListModel> todos_;
    Gtk::Label title_;
    Gtk::Label tryAgainLabel_;
    std::unique_ptr<StyledButton> tryAgain_;
};

}  // namespace velmo
