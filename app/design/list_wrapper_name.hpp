#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace velmo {

// GTK 4.8's list view wraps each row in a list item of its own, which that GTK has no way to name
// (later ones label it from the list item). A row gives its nearest such wrapper, up to the list,
// its own name, or takes the name back with none, so a screen reader meets no unnamed list item.
// A row calls it as its name changes and each time it is shown (the list moves rows between
// wrappers).
void nameListWrapper(Gtk::Widget& row, const std::string* name);

}  // namespace velmo
