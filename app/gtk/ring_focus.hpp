#pragma once

#include <sigc++/connection.h>

namespace Gtk {
class Label;
class Widget;
}

namespace velmo {

// The window draws its own keyboard ring on rows the keyboard monitor moves between: the widget
// holding the ringed row takes GTK's focus as well, so an assistive technology reports the move.
// Never while the focus is in a text field or a keyboard form, whose keys stay theirs, and never
// for a widget that is not drawn in a window. Main thread only.
void focusWithRing(Gtk::Widget& holder);

// A selectable text is a Tab stop of its own (the keyboard selects and copies in it): it draws the
// kit's accent ring around itself while the window shows the keyboard on it. Main thread only.
void ringSelectableText(Gtk::Label& label);

// A scroller with nothing inside that takes the keyboard (a section of text only) is a Tab stop of
// its own, GTK's, so that the arrows scroll it: it draws the kit's accent ring just inside its edge
// while the window shows the keyboard on it. Main thread only.
void ringScrollStop(Gtk::Widget& scroller);

// A widget that draws its own ring redraws as its focus, or the window's showing of the keyboard,
// changes. `windowFocusVisible` holds the connection to its window while mapped; the widget
// disconnects it as it goes. Main thread only.
void redrawWithFocusRing(Gtk::Widget& widget, sigc::connection& windowFocusVisible);

}  // namespace velmo
