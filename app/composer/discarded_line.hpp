#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/trays/undo_pill.hpp"

namespace velmo {

class ComposerModel;

// "Draft discarded" and the Undo button with its key cap, which brings the draft the composer holds
// back; the composer, held weakly, decides how long it is held. `spans`: the button stands at the
// trailing end, at least 8 points from the text; otherwise it follows the text. Main thread only.
class DiscardedLine : public Gtk::Box {
public:
    DiscardedLine(std::shared_ptr<ComposerModel> composer, bool spans);
    ~DiscardedLine() override;
    DiscardedLine(const DiscardedLine&) = delete;
    DiscardedLine& operator=(const DiscardedLine&) = delete;

    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }
    [[nodiscard]] StyledButton& undo() noexcept { return undo_.button(); }

private:
    Gtk::Label text_;
    Gtk::Box spacer_;
    UndoButton undo_;
};

}  // namespace velmo
