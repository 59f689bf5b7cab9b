#include "app/design/focus_stop.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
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
        if (!is_sensitive()) return;
        // A choice not yet chosen is not focusable until its click chooses it.
        if (choices_) set_focusable(true);
        grab_focus();
    });
    add_controller(click);

    // The arrows among the choices of a group; other stops leave them to the window.
    auto arrows = Gtk::EventControllerKey::create();
    arrows->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType state) {
            const auto held =
                Gdk::ModifierType::SHIFT_MASK | Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK;
            if (!choices_ || (state & held) != Gdk::ModifierType{}) return false;
            FocusStop* next = choiceToward(keyval);
            if (next == nullptr) return false;
            next->set_focusable(true);
            next->grab_focus();
            if (next->action_) next->action_();
            return true;
        },
        false);
    add_controller(arrows);

    redrawsWithKeyboardFocus(*this);
}

FocusStop::~FocusStop() {
    if (choices_) std::erase(*choices_, this);
}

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
    isChecked_ = isChecked;
    refreshChoices();
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_CHECKED,
                                isChecked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

void FocusStop::childRemoved(Gtk::Widget& child) { child.set_can_focus(true); }

void FocusStop::setAction(std::function<void()> action) { action_ = std::move(action); }

void FocusStop::joinChoices(const std::vector<FocusStop*>& choices) {
    auto group = std::make_shared<std::vector<FocusStop*>>(choices);
    for (FocusStop* choice : choices) choice->choices_ = group;
    if (!choices.empty()) choices.front()->refreshChoices();
}

void FocusStop::refreshChoices() {
    if (!choices_) return;
    const std::vector<FocusStop*>& choices = *choices_;
    const auto chosen = std::find_if(choices.begin(), choices.end(), [](const FocusStop* each) { return each->isChecked_; });
    for (FocusStop* choice : choices) {
        const bool takes = chosen == choices.end() || choice == *chosen;
        // A choice the model unchose while it held the keyboard gives it to the chosen one.
        if (!takes && gtk_widget_is_focus(GTK_WIDGET(choice->gobj()))) {
            (*chosen)->set_focusable(true);
            (*chosen)->grab_focus();
        }
        choice->set_focusable(takes);
    }
}

namespace {

// The centre of a widget in its window's coordinates.
std::optional<graphene_point_t> centreOf(Gtk::Widget& widget) {
    GtkWidget* root = GTK_WIDGET(gtk_widget_get_root(widget.gobj()));
    const graphene_point_t centre{static_cast<float>(widget.get_width()) / 2,
                                  static_cast<float>(widget.get_height()) / 2};
    graphene_point_t inRoot{};
    if (root == nullptr || !gtk_widget_compute_point(widget.gobj(), root, &centre, &inRoot)) return std::nullopt;
    return inRoot;
}

}  // namespace

FocusStop* FocusStop::choiceToward(guint keyval) const {
    const std::vector<FocusStop*>& choices = *choices_;
    const auto usable = [](const FocusStop* choice) { return choice->get_mapped() && choice->is_sensitive(); };
    const auto at = std::find(choices.begin(), choices.end(), this);
    if (at == choices.end()) return nullptr;
    // Sideways in the group's order, which reads a grid's rows in turn.
    if (keyval == GDK_KEY_Right || keyval == GDK_KEY_KP_Right) {
        const auto next = std::find_if(std::next(at), choices.end(), usable);
        return next == choices.end() ? nullptr : *next;
    }
    if (keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left) {
        const auto before = std::find_if(std::make_reverse_iterator(at), choices.rend(), usable);
        return before == choices.rend() ? nullptr : *before;
    }
    float sign = 0;
    if (keyval == GDK_KEY_Down || keyval == GDK_KEY_KP_Down) sign = 1;
    if (keyval == GDK_KEY_Up || keyval == GDK_KEY_KP_Up) sign = -1;
    if (sign == 0) return nullptr;
    // Up and down to the nearest row that way, and in it the nearest across.
    const auto here = centreOf(*const_cast<FocusStop*>(this));
    if (!here) return nullptr;
    FocusStop* best = nullptr;
    std::pair<float, float> bestDistance{0, 0};
    for (FocusStop* choice : choices) {
        if (choice == this || !usable(choice)) continue;
        const auto there = centreOf(*choice);
        if (!there) continue;
        const float along = (there->y - here->y) * sign;
        if (along < 1) continue;
        const std::pair<float, float> distance{along, std::abs(there->x - here->x)};
        if (best == nullptr || distance < bestDistance) {
            best = choice;
            bestDistance = distance;
        }
    }
    return best;
}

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
