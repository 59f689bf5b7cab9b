#pragma once
#include <functional>

namespace Gtk {
class Widget;
}

namespace velmo {

// What a stock GtkSwitch brings and a drawn switch adds itself: an activate signal, so
// `gtk_widget_activate` flips it, and the widget action "switch.toggle", which an assistive
// technology lists and runs through AT-SPI's Action interface. Called from the class init of the
// drawn switch's type (`klass` is its GtkWidgetClass).
void addSwitchActivation(void* klass);

// Activating `widget` (a type given `addSwitchActivation`) calls `toggle` while it is sensitive.
void onSwitchActivated(Gtk::Widget& widget, std::function<void()> toggle);

}  // namespace velmo
