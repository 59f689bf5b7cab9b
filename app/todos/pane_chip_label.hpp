#pragma once
#include <gtkmm/box.h>

#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "ui/todos/todo_pane_look.hpp"

namespace velmo {

class ControlStateReader;

// The inside of a small chip button of the to-do pane's header (done, when, open mail): its
// content in a row, 24 high, in the metadata face with tabular digits, coloured and filled from
// the state of the button around it (through `ControlStateReader`), in a rounded rectangle with
// a hairline that is also its hit area. Main thread only.
class PaneChipLabel : public SingleChildWidget {
public:
    explicit PaneChipLabel(bool isQuiet);
    ~PaneChipLabel() override;

    // Adds a part of the chip (an icon, a short text); it stays the caller's and must outlive the
    // chip. A text takes the chip's face.
    void append(Gtk::Widget& part);

    [[nodiscard]] const PaneChipLook& look() const noexcept { return look_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void show(const PaneChipLook& look);

    bool isQuiet_;
    PaneChipLook look_;
    Gtk::Box row_;
    std::unique_ptr<ControlStateReader> state_;
};

}  // namespace velmo
