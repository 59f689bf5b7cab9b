#pragma once
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/widget.h>

#include <functional>

namespace velmo {

// Hangs `menu` below `owner` without an arrow and calls `open` on a secondary click, which the owner
// claims so that nothing beneath it also answers. Main thread only.
void attachContextMenu(Gtk::Widget& owner, Gtk::PopoverMenu& menu, std::function<void()> open);

// Shows `menu`, noting the widget that holds the keyboard now for keepFocusAcrossMenu.
void popUpContextMenu(Gtk::Popover& menu);

// A closing context menu gives the keyboard back through `giveBack`, told the widget that held it
// as popUpContextMenu showed the menu (none when nothing did, it has gone, or the menu was shown
// otherwise), before a chosen item acts: Escape, or
// an item that moves no focus, leaves it there, and only an item that focuses something itself
// moves it on. GTK 4.8 hands the focus to the next widget after the menu's parent that takes it (a
// column's divider, a text field of the pane beside), where the keys of the row no longer act.
// Main thread only.
void keepFocusAcrossMenu(Gtk::Popover& menu, std::function<bool(GtkWidget* held)> giveBack);

// The keyboard back on `opener`, the widget a menu was opened for: on `held` when it lies inside it
// (a step's text field in its row, a label row's button), else on the opener or the first widget
// inside it that takes it. False when the opener is not shown.
bool focusMenuOpener(GtkWidget* opener, GtkWidget* held);

// Whether a key press asks for a context menu: the Menu key alone, or Shift+F10.
[[nodiscard]] bool asksForContextMenu(guint keyval, Gdk::ModifierType state);

// Calls `open` for the Menu key and Shift+F10 while the keyboard focus is on `owner` or inside it;
// the key goes no further once `open` says it opened a menu. The innermost owner answers first,
// unless `beforeFocused` asks for the key before the focused widget (a text field inside a row
// would open its own editing menu). The controller is returned for its removal. Main thread only.
Glib::RefPtr<Gtk::EventControllerKey> openContextMenuOnKeys(Gtk::Widget& owner, std::function<bool()> open,
                                                             bool beforeFocused = false);

}  // namespace velmo
