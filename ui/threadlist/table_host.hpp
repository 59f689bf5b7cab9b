#pragma once
#include <optional>

#include "ui/design/geometry.hpp"
#include "ui/listlayout/thread_list_layout.hpp"

namespace velmo {

class TableRowView;

// How a row enters or leaves the table in an animated change.
enum class RowEffect { fade, slideLeft, slideRight, slideUp, slideDown };

// One animated change of the table's rows: `removed` are rows of the table as it is, `inserted`
// rows of the table afterwards.
struct RowChanges {
    ThreadListLayout::RowSet removed{};
    ThreadListLayout::RowSet inserted{};
    RowEffect removal = RowEffect::fade;
    RowEffect insertion = RowEffect::fade;
    double duration = 0;  // seconds, on the row curve

    bool operator==(const RowChanges&) const = default;
};

// The list widget as the thread table controller drives it, free of any toolkit. Coordinates are
// the list's document coordinates, y downwards; rows are the table's own, which follow the
// controller's layout only after a reload or an animated change.
class TableHost {
public:
    virtual ~TableHost() = default;

    [[nodiscard]] virtual ThreadListLayout::Row rowCount() const = 0;
    // Reads the row count and every row afresh from the controller.
    virtual void reload() = 0;
    // The reduced-motion form of a change: the whole list cross-fades while it reloads.
    virtual void crossFadeReload(double duration) = 0;
    virtual void changeRows(const RowChanges& changes) = 0;
    // Configures a row again, only when it has a row on screen; makes none.
    virtual void refreshRow(ThreadListLayout::Row row) = 0;
    virtual void refreshVisibleRows() = 0;
    // The row's height changed at once, without animation.
    virtual void noteHeightChanged(ThreadListLayout::Row row) = 0;

    [[nodiscard]] virtual Rect rectOfRow(ThreadListLayout::Row row) const = 0;
    [[nodiscard]] virtual std::optional<ThreadListLayout::Row> rowAt(Point point) const = 0;
    [[nodiscard]] virtual Rect visibleRect() const = 0;
    // The height of all rows, without the bottom inset.
    [[nodiscard]] virtual double contentHeight() const = 0;
    // Moves the visible rect's top to `y` (clamped by the host to what it can scroll).
    virtual void scrollTo(double y) = 0;
    virtual void scrollRowToVisible(ThreadListLayout::Row row) = 0;

    [[nodiscard]] virtual ThreadListLayout::RowSet selectedRows() const = 0;
    // A selection the controller sets; the host reports no selection change for it.
    virtual void setSelectedRows(const ThreadListLayout::RowSet& rows) = 0;

    // Whether the user can reach the list with the keyboard at all.
    virtual void setReachable(bool reachable) = 0;
    // The list is in a window, so it can take the keyboard.
    [[nodiscard]] virtual bool isInWindow() const = 0;
    virtual void takeKeyboard() = 0;
    // The pointer over the list in document coordinates, only while the window is the active one.
    [[nodiscard]] virtual std::optional<Point> pointerInActiveWindow() const = 0;

    // The widget on screen for a row; none when the row has none (no view is made for it).
    [[nodiscard]] virtual TableRowView* rowView(ThreadListLayout::Row row) = 0;
    // A row's rectangle in the window's content, top-left origin; the document rectangle when the
    // list is in no window.
    [[nodiscard]] virtual Rect windowRectOfRow(ThreadListLayout::Row row) const = 0;
};

}  // namespace velmo
