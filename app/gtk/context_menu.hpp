#pragma once
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/widget.h>

#include <functional>

namespace velmo {

// Hangs `menu` below `owner` without an arrow and calls `open` on a secondary click, which the owner
// claims so that nothing beneath it also answers. Main thread only.
void attachContextMenu(Gtk::Widget& owner, Gtk::PopoverMenu& menu, std::function<void()> open);

// A context menu closed without an action gives the keyboard back through `giveBack` (to the row it
// was opened for): GTK 4.8 hands the focus to the next focusable widget after the menu's parent (a
// column's divider, a filter chip), where the keys of the row no longer act. Main thread only.
void keepFocusAcrossMenu(Gtk::Popover& menu, std::function<bool()> giveBack);

// Whether a key press asks for a context menu: the Menu key alone, or Shift+F10.
[[nodiscard]] bool asksForContextMenu(guint keyval, Gdk::ModifierType state);

// Calls `open` for the Menu key and Shift+F10 while the keyboard focus is on `owner` or inside it;
// the key goes no further once `open` says it opened a menu. The innermost owner answers first,
// unless `beforeFocused` asks for the key before the focused widget (a text field inside a row
// would open its own editing menu). The controller is returned for its removal. Main thread only.
Glib::RefPtr<Gtk::EventControllerKey> openContextMenuOnKeys(Gtk::Widget& owner, std::function<bool()> open,
                                                             bool beforeFocused = false);

}  // namespace velmo
