#pragma once
#include <optional>

#include "ui/design/geometry.hpp"
#include "ui/trays/tray_anchors.hpp"

namespace Gtk {
class Widget;
}

namespace velmo {

// Widgets mark themselves as the triggers of trays; the tray host of their window finds them when
// it lays an open tray out, reads their bounds there and folds the marks in widget-tree order, so
// the trigger latest in the tree wins. The mark lives as long as the widget and may be set before
// the widget joins a window. Main thread only.

// The widget stands for `tray` (none: for no tray), and whatever widgets inside it mark, the
// to-do tray's canvas included, no longer counts. Marking again replaces the tray.
void trayTrigger(Gtk::Widget& widget, std::optional<InboxTray> tray);
// The widget stands for `tray` as well as for what the widgets inside it mark (one view may open
// several trays: a space row its icon, editor and remove trays); none changes nothing.
void addTrayTrigger(Gtk::Widget& widget, std::optional<InboxTray> tray);
// The widget is the area the to-do tray centres on.
void trayCanvas(Gtk::Widget& widget);
// Forgets the widget's marks, for a widget reused for another item.
void clearTrayTriggers(Gtk::Widget& widget);

// The marks of the widgets inside `within` (itself included), folded in tree order.
[[nodiscard]] TrayAnchorsOf<Gtk::Widget*> collectTrayAnchors(Gtk::Widget& within);
// Where a marked widget lies in `target`'s coordinates; none while it is not drawn.
[[nodiscard]] std::optional<Rect> anchorBounds(Gtk::Widget& anchor, Gtk::Widget& target);

}  // namespace velmo
