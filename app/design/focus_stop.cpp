#include "app/design/focus_stop.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "ui/design/focus_ring.hpp"

namespace velmo {
namespace {

bool actsOn(guint keyval) {
    switch (keyval) {
        case GDK_KEY_space:
        case GDK_KEY_KP_Space:
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: return true;
        default: return false;
    }
}

}  // namespace

void pressOnSpaceAndReturn(Gtk::Widget& widget, std::function<void()> press) {
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [press = std::move(press)](guint keyval, guint, Gdk::ModifierType) {
            if (!actsOn(keyval)) return false;
            if (press) press();
            return true;
        },
        false);
    widget.add_controller(keys);
}

FocusStop::FocusStop(double radius, bool isInside, std::function<void()> action)
    : Glib::ObjectBase("VelmoFocusStop"), radius_(radius), isInside_(isInside), action_(std::move(action)) {
    set_focusable(true);
    // The wrapper's silent group (SingleChildWidget) gives way to the button the stop acts as; a
    // class that chose a role of its own (a switch) keeps it.
    const GtkAccessibleRole role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(gobj()));
    if (role == GTK_ACCESSIBLE_ROLE_GROUP || role == GTK_ACCESSIBLE_ROLE_WIDGET) {
        g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_BUTTON, nullptr);
    }

    // A held key repeats as further presses, each acting again.
    pressOnSpaceAndReturn(*this, [this] {
        if (action_) action_();
    });

    // Nothing inside takes focus, so a click would leave the stop unfocused: it takes focus itself,
    // without claiming the click from the content.
    auto click = Gtk::GestureClick::create();
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect([this](int, double, double) {
        if (is_sensitive()) grab_focus();
    });
    add_controller(click);

    redrawsWithKeyboardFocus(*this);
}

FocusStop::~FocusStop() = default;

namespace {

// The toolkit's buttons inside the stop stay out of what a screen reader meets: the stop is the
// control. Their role can change only before they are first read.
void quietButtons(Gtk::Widget& widget) {
    if (GTK_IS_BUTTON(widget.gobj())) {
        g_object_set(widget.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
        widget.set_focusable(false);
    }
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        quietButtons(*child);
    }
}

}  // namespace

void FocusStop::childAdded(Gtk::Widget& child) {
    child.set_can_focus(false);
    quietButtons(child);
}

void FocusStop::setAccessibleRole(GtkAccessibleRole role) { g_object_set(gobj(), "accessible-role", role, nullptr); }

void FocusStop::setChecked(bool isChecked) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                isChecked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

void FocusStop::childRemoved(Gtk::Widget& child) { child.set_can_focus(true); }

void FocusStop::setAction(std::function<void()> action) { action_ = std::move(action); }

bool FocusStop::showsKeyboardFocus() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    return window != nullptr && window->get_focus_visible();
}

bool FocusStop::showsFocusRing() const { return ringsKeyboardFocus(*this); }

void FocusStop::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{radius_, showsFocusRing(), isInside_});
}

}  // namespace velmo
