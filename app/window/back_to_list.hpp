#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/window/window_columns.hpp"

namespace velmo {

class InboxModel;

// "Back" with its esc hint, over the top of the reading pane when the pane stands alone: a chip
// that collapses the expanded pane or closes the thread. The columns place it; it keeps the
// model weakly. Main thread only.
class BackToList : public SingleChildWidget {
public:
    explicit BackToList(std::weak_ptr<InboxModel> model);
    ~BackToList() override;

    void setPlacement(BackToListPlacement placement) { placement_ = placement; }
    [[nodiscard]] const BackToListPlacement& placement() const noexcept { return placement_; }
    [[nodiscard]] StyledButton& button() noexcept { return button_; }

private:
    std::weak_ptr<InboxModel> model_;
    BackToListPlacement placement_{};
    Gtk::Box row_;
    Gtk::Label text_;
    KeyHint hint_;
    StyledButton button_;
};

}  // namespace velmo
