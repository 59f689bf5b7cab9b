#pragma once
#include "ui/composer/composer_anchors.hpp"

namespace Gtk {
class Widget;
}

namespace velmo {

// The composer's controls mark themselves as the anchors of its trays; the composer tray host
// finds the marks inside the window's content when it lays an open tray out and folds them in
// widget-tree order, so the control latest in the tree wins. A mark lives as long as its widget and
// may be set before the widget joins a window. Main thread only.

// The widget stands for `anchor`, beside any anchor it marked before.
void composerAnchor(Gtk::Widget& widget, ComposerAnchor anchor);
// Forgets the widget's marks, for a widget reused for another control.
void clearComposerAnchors(Gtk::Widget& widget);
// The marks of `within` and the widgets inside it, in tree order.
[[nodiscard]] ComposerAnchorsOf<Gtk::Widget*> collectComposerAnchors(Gtk::Widget& within);

}  // namespace velmo
