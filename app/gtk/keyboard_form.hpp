#pragma once
#include <gtk/gtk.h>

namespace Gtk {
class Widget;
}

namespace velmo {

// A part of the window where the user writes or sets something (a mail's card, the search field,
// the palette, a settings section, a tray): while the keyboard focus is on any control inside it,
// a button as much as a field, the window's keyboard monitor leaves its plain keys to it, so a
// Tab onto a button never hands the letters to the list behind. Main thread only.
void markKeyboardForm(Gtk::Widget& part);

// Whether `widget` (a window's focus widget, or none) is a marked part or lies inside one.
[[nodiscard]] bool liesInKeyboardForm(GtkWidget* widget);

// A tray layer (the window's, the settings'): while a tray is open, the keys of a field inside it
// are the tray's, a field elsewhere (a reply) keeps its own, and Space and Return on a button inside
// it are that button's. Main thread only.
void markTrayLayer(Gtk::Widget& layer);
[[nodiscard]] bool liesInTrayLayer(GtkWidget* widget);

}  // namespace velmo
