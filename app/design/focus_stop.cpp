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

FocusStop::FocusStop(double radius, bool isInside, std::function<void()> action)
    : Glib::ObjectBase("VelmoFocusStop"), radius_(radius), isInside_(isInside), action_(std::move(action)) {
    set_focusable(true);

    // A held key repeats as further presses, each acting again.
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType) {
            if (!actsOn(keyval)) return false;
            if (action_) action_();
            return true;
        },
        false);
    add_controller(keys);

    // Nothing inside takes focus, so a click would leave the stop unfocused: it takes focus itself,
    // without claiming the click from the content.
    auto click = Gtk::GestureClick::create();
    click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    click->signal_pressed().connect([this](int, double, double) {
        if (is_sensitive()) grab_focus();
    });
    add_controller(click);

    signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
    signal_map().connect([this] { watchWindow(); });
    signal_unmap().connect([this] { windowFocusVisible_.disconnect(); });
}

FocusStop::~FocusStop() { windowFocusVisible_.disconnect(); }

void FocusStop::childAdded(Gtk::Widget& child) { child.set_can_focus(false); }

void FocusStop::childRemoved(Gtk::Widget& child) { child.set_can_focus(true); }

void FocusStop::setAction(std::function<void()> action) { action_ = std::move(action); }

void FocusStop::watchWindow() {
    windowFocusVisible_.disconnect();
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root())) {
        windowFocusVisible_ = window->property_focus_visible().signal_changed().connect([this] { queue_draw(); });
    }
}

bool FocusStop::showsKeyboardFocus() const {
    const auto* window = dynamic_cast<const Gtk::Window*>(get_root());
    return window != nullptr && window->get_focus_visible();
}

bool FocusStop::showsFocusRing() const { return has_focus() && showsKeyboardFocus(); }

void FocusStop::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (child() != nullptr) snapshot_child(*child(), snapshot);
    focusRing(snapshot, get_width(), get_height(), FocusRing{radius_, showsFocusRing(), isInside_});
}

}  // namespace velmo
