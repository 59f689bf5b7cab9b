#pragma once
#include <glib-object.h>
#include <gtkmm/box.h>
#include <gtkmm/layoutmanager.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/window/back_to_list.hpp"
#include "app/design/tour_anchor_attachment.hpp"
#include "app/window/column_divider.hpp"
#include "ui/window/window_columns.hpp"

namespace velmo {

class InboxModel;
class WindowState;
class WindowColumnsView;

// Places the columns view's children from the flags of the allocated width: the tray canvas,
// the sidebar, list and pane columns, "Back" over the pane and the column edges.
class ColumnsLayout final : public Gtk::LayoutManager {
public:
    [[nodiscard]] static Glib::RefPtr<ColumnsLayout> create(WindowColumnsView& view);

protected:
    explicit ColumnsLayout(WindowColumnsView& view);
    Gtk::SizeRequestMode get_request_mode_vfunc(const Gtk::Widget& widget) const override;
    void measure_vfunc(const Gtk::Widget& widget, Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void allocate_vfunc(const Gtk::Widget& widget, int width, int height, int baseline) override;

private:
    WindowColumnsView& view_;
};

// The main window's three columns side by side. Hidden columns stay in the tree, transparent,
// out of the pointer's and the keyboard's reach and hidden from assistive technologies, so their
// state survives. Everything follows the allocated width: `refresh()` after any other input
// changed. F8 and Shift+F8, the toolkit's own keys for reaching a divider, move the keyboard to
// the next or previous shown edge and, past the last, back to where it was. Main thread only.
class WindowColumnsView : public Gtk::Widget {
public:
    // What the columns depend on besides the width, read at every layout.
    using Inputs = std::function<ColumnInputs(double width)>;

    WindowColumnsView(WindowState& state, std::weak_ptr<InboxModel> model, Inputs inputs);
    ~WindowColumnsView() override;
    WindowColumnsView(const WindowColumnsView&) = delete;
    WindowColumnsView& operator=(const WindowColumnsView&) = delete;

    // Lays the columns out again with the current inputs.
    void refresh();
    // Told the flags at every layout, before the columns are placed (the sidebar takes its form).
    void setArranged(std::function<void(const ColumnFlags&)> arranged) { arranged_ = std::move(arranged); }

    // The slots the sidebar, the thread list and the reading pane fill.
    [[nodiscard]] Gtk::Box& sidebarColumn() noexcept { return sidebar_; }
    [[nodiscard]] Gtk::Box& listColumn() noexcept { return list_; }
    [[nodiscard]] Gtk::Box& paneColumn() noexcept { return pane_; }
    // Behind the columns: the area trays are placed in.
    [[nodiscard]] Gtk::Box& trayCanvas() noexcept { return canvas_; }
    [[nodiscard]] BackToList& backToList() noexcept { return backToList_; }
    [[nodiscard]] ColumnDivider& sidebarDivider() noexcept { return sidebarDivider_; }
    [[nodiscard]] ColumnDivider& listDivider() noexcept { return listDivider_; }
    // The flags of the last layout; none before the first.
    [[nodiscard]] const std::optional<ColumnFlags>& flags() const noexcept { return flags_; }
    // What F8 (forward) and Shift+F8 do.
    void moveKeyboardToEdge(bool forward);

private:
    friend class ColumnsLayout;

    // The flags for `width`, applied to the children; the layout then places them.
    const ColumnFlags& arrange(double width);
    void sidebarBecameCompact();

    WindowState& state_;
    std::weak_ptr<InboxModel> model_;
    Inputs inputs_;
    Gtk::Box canvas_;
    Gtk::Box sidebar_;
    Gtk::Box list_;
    Gtk::Box pane_;
    BackToList backToList_;
    ColumnDivider sidebarDivider_;
    ColumnDivider listDivider_;
    // The tour points at the list and the reading columns while they show.
    TourAnchorAttachment listAnchor_;
    TourAnchorAttachment paneAnchor_;
    std::optional<ColumnFlags> flags_{};
    std::function<void(const ColumnFlags&)> arranged_;
    // Where the keyboard was before F8 took it to an edge.
    GWeakRef keyboardBefore_;
};

}  // namespace velmo
