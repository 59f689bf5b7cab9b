#pragma once

namespace Gtk {
class Widget;
}

namespace velmo {

// A widget that only draws or lays out around its content is heard through it. With the bare
// widget role GTK 4.8 gives it, a screen reader meets it as a filler named by its class before the
// control inside; as a group without a name it says nothing. A class that set a role of its own
// keeps it, and a derived constructor may still set one. Call it before the widget is shown.
void hearThroughContent(Gtk::Widget& wrapper);

// A scroller takes the keyboard to scroll what it holds: it is named for that, as a screen reader
// meets it before its content. Its scroll bars are named after it ("Thread list scroll bar", and
// "sideways scroll bar" for the one across).
void nameScroller(Gtk::Widget& scroller, const char* name);

}  // namespace velmo
