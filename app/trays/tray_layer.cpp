#include "app/trays/tray_layer.hpp"

#include <gdkmm/frameclock.h>
#include <gtk/gtk.h>

namespace velmo {

TrayLayer::TrayLayer() { setDrawsTray(false); }

TrayLayer::~TrayLayer() { afterLayout_.disconnect(); }

void TrayLayer::setDrawsTray(bool drawn) {
    if (get_can_target() != drawn) set_can_target(drawn);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, !drawn, -1);
}

Gtk::SizeRequestMode TrayLayer::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void TrayLayer::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                              int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
}

void TrayLayer::on_realize() {
    Gtk::Widget::on_realize();
    afterLayout_ = get_frame_clock()->signal_layout().connect(
        [this] {
            if (needsPlacing()) queue_allocate();
        },
        true);
}

void TrayLayer::on_unrealize() {
    afterLayout_.disconnect();
    Gtk::Widget::on_unrealize();
}

}  // namespace velmo
