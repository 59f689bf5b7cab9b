#include "app/design/sideways_strip.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/eventcontrollerscroll.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <cmath>

#include "app/gtk/wrapper_role.hpp"

namespace velmo {
namespace {

// GTK's own step for one notch of the wheel over a scrolled view of that page size.
double wheelNotchStep(double pageSize) { return std::pow(pageSize, 2.0 / 3.0); }

}  // namespace

SidewaysStrip::SidewaysStrip(Gtk::Widget& row, const char* name) : Glib::ObjectBase("VelmoSidewaysStrip") {
    nameScroller(*this, name);
    set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::NEVER);
    set_has_frame(false);
    set_propagate_natural_height(true);
    set_hexpand(true);
    set_child(row);
    if (auto* viewport = dynamic_cast<Gtk::Viewport*>(get_child())) viewport->set_scroll_to_focus(true);

    auto wheel = Gtk::EventControllerScroll::create();
    wheel->set_flags(Gtk::EventControllerScroll::Flags::VERTICAL);
    wheel->signal_scroll().connect(
        [this, wheel = wheel.get()](double dx, double dy) {
            // Sideways scrolls and Shift with the wheel are GTK's own.
            const bool shifted = (wheel->get_current_event_state() & Gdk::ModifierType::SHIFT_MASK) ==
                                 Gdk::ModifierType::SHIFT_MASK;
            if (dx != 0 || dy == 0 || shifted) return false;
            const auto across = get_hadjustment();
            const double room = across->get_upper() - across->get_page_size();
            if (room <= 0) return false;
            const double step =
                wheel->get_unit() == Gdk::ScrollUnit::WHEEL ? dy * wheelNotchStep(across->get_page_size()) : dy;
            across->set_value(std::clamp(across->get_value() + step, across->get_lower(), room));
            return true;
        },
        false);
    add_controller(wheel);
}

SidewaysStrip::~SidewaysStrip() { unset_child(); }

double SidewaysStrip::offset() const { return get_hadjustment()->get_value(); }

}  // namespace velmo
