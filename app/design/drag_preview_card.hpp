#pragma once
#include <gdkmm/drag.h>

#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/drag_preview_lines.hpp"

namespace Gtk {
class Box;
class Label;
}

namespace velmo {

// The small card that follows the pointer while threads or files are dragged: as wide as its
// longer line needs up to 240 points, the texts cut to one line each.
class DragPreviewCard : public SingleChildWidget {
public:
    explicit DragPreviewCard(DragPreviewLines lines);
    ~DragPreviewCard() override;

    [[nodiscard]] const DragPreviewLines& lines() const noexcept { return lines_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    DragPreviewLines lines_;
    std::unique_ptr<Gtk::Box> column_;
    std::unique_ptr<Gtk::Label> title_;
    std::unique_ptr<Gtk::Label> count_;
};

// Makes a card of `lines` the drag's icon.
void showAsDragIcon(const Glib::RefPtr<Gdk::Drag>& drag, const DragPreviewLines& lines);

}  // namespace velmo
