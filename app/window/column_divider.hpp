#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/widget.h>

#include <memory>

#include "ui/window/column_dividers.hpp"

namespace Gtk {
class GestureClick;
class GestureDrag;
class EventControllerKey;
}

namespace velmo {

class HoverReader;

// One draggable column edge: an 8-point strip centred on the edge that shows the column-resize
// cursor and, while hovered or dragged, a separator line one device pixel wide. Dragging moves the
// edge with the pointer and commits at the end; a double click resets it. It is one keyboard stop,
// reached with F8 (see WindowColumnsView), whose arrow keys move the edge 16 points and commit,
// since this toolkit has no adjustable accessibility action. Its parent places it. Main thread only.
// Not a `Gtk::Paned`: a paned owns the two children it splits, where the window's three columns
// stay children of `WindowColumnsView`, whose layout applies the columns' own widths and keeps a
// hidden column in place; nor does a paned commit only at a drag's end or reset on a double click.
class ColumnDivider : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    // `space` is the widget whose coordinates drags are measured in (the window's columns); it
    // must outlive the divider.
    explicit ColumnDivider(Gtk::Widget& space);
    ~ColumnDivider() override;
    ColumnDivider(const ColumnDivider&) = delete;
    ColumnDivider& operator=(const ColumnDivider&) = delete;

    // The edge as rendered now: its texts, place and actions.
    void show(ColumnEdge edge);
    [[nodiscard]] const ColumnEdge& edge() const noexcept { return edge_; }
    [[nodiscard]] bool isDragging() const noexcept { return drag_.isDragging(); }
    // Whether the line shows: hovered or dragged.
    [[nodiscard]] bool showsLine() const noexcept { return hovered_ || drag_.isDragging(); }
    // The keyboard is on the edge and the window shows keyboard focus: its ring shows.
    [[nodiscard]] bool hasKeyboardFocus() const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void dragTo(double x, double y);
    void endDrag();
    bool keyPressed(unsigned keyval);

    Gtk::Widget& space_;
    ColumnEdge edge_{};
    ColumnDividerDrag drag_{};
    bool hovered_ = false;
    bool pastSlop_ = false;
    double startX_ = 0;
    double startY_ = 0;
    sigc::connection windowFocusVisible_;
    std::unique_ptr<HoverReader> hover_;
    Glib::RefPtr<Gtk::GestureDrag> dragGesture_;
    Glib::RefPtr<Gtk::GestureClick> clicks_;
    Glib::RefPtr<Gtk::EventControllerKey> keys_;
};

}  // namespace velmo
