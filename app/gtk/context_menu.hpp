#pragma once
#include <gtkmm/popovermenu.h>
#include <gtkmm/widget.h>

#include <functional>

namespace velmo {

// Hangs `menu` below `owner` without an arrow and calls `open` on a secondary click, which the owner
// claims so that nothing beneath it also answers. Main thread only.
void attachContextMenu(Gtk::Widget& owner, Gtk::PopoverMenu& menu, std::function<void()> open);

}  // namespace velmo
