#pragma once
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

namespace velmo {

// Takes the keyboard focus off at once when it is `widget` or lies inside it; whether it was there.
// Call it before a widget leaves its window for good: GTK 4.8 moves the focus of a removed widget
// only at the next frame, to the window's first focusable widget, and a selectable label taking it
// then reads the old focus after letting it go (a critical, and a read of a finalized widget).
// Main thread only.
bool dropFocusWithin(Gtk::Widget& widget);

// Before `surface` hides or leaves its window, while the keyboard is still in it (or nowhere):
// gives the keyboard to `holder`, the widget that held it before the surface opened, when that is
// still in the window and can take it, and otherwise takes it off the surface. Either way a field
// inside hears now that it lost the keyboard: GTK 4.8 moves the focus off a hidden or removed
// widget only at the next frame, and a field made insensitive meanwhile (the content under a
// cover) is then not told, and its cursor blink warns. A keyboard already elsewhere stays there.
// Whether it was inside. Main thread only.
bool giveKeyboardBack(Gtk::Widget& surface, GtkWidget* holder);

// The keyboard focus of `root` (none for no root), or none while the focus is a widget that has
// left the window: GTK 4.8 keeps a removed widget as the focus until the next frame, and gtkmm
// cannot wrap one whose C++ side has gone meanwhile (it warns and gives none). Main thread only.
[[nodiscard]] Gtk::Widget* rootFocus(Gtk::Root* root);

// Keeps each of `window`'s focus widgets alive until the main loop is idle after the focus has
// left it. The same label reads the old focus after the window let go of it whenever a removed
// widget still held it, wherever it was removed; the window's reference was then the last one.
// Main thread only; for the window's lifetime.
void keepFocusUntilIdle(Gtk::Window& window);

// Gives the keyboard back to an open popover of `window` whose focused item went insensitive (the
// main menu's Undo item when the offer ends): GTK 4.8 then leaves the window without a focus, and
// Return in the popover asks the missing focus whether it lies in the popover (a critical).
// Main thread only; for the window's lifetime.
void keepFocusInOpenPopovers(Gtk::Window& window);

}  // namespace velmo
