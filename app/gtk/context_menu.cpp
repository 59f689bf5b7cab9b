#include "app/gtk/context_menu.hpp"

#include <gtkmm/gestureclick.h>
#include <gtkmm/window.h>

#include <memory>
#include <utility>

#include "app/gtk/weak_widget.hpp"

namespace velmo {

void attachContextMenu(Gtk::Widget& owner, Gtk::PopoverMenu& menu, std::function<void()> open) {
    menu.set_parent(owner);
    menu.set_has_arrow(false);
    menu.set_position(Gtk::PositionType::BOTTOM);
    auto secondary = Gtk::GestureClick::create();
    secondary->set_button(GDK_BUTTON_SECONDARY);
    secondary->signal_pressed().connect([open = std::move(open), click = secondary.get()](int, double, double) {
        click->set_state(Gtk::EventSequenceState::CLAIMED);
        open();
    });
    owner.add_controller(secondary);
}

namespace {

// Where popUpContextMenu leaves, on the menu, the widget that held the keyboard before it.
constexpr const char* kHeldFocusKey = "velmo-held-focus";

}  // namespace

void popUpContextMenu(Gtk::Popover& menu) {
    auto* window = dynamic_cast<Gtk::Window*>(menu.get_root());
    GtkWidget* focus = window != nullptr ? gtk_root_get_focus(GTK_ROOT(window->gobj())) : nullptr;
    // A menu opened again while open keeps what held the keyboard before its first opening.
    if (focus == nullptr || !gtk_widget_is_ancestor(focus, GTK_WIDGET(menu.gobj()))) {
        g_object_set_data_full(G_OBJECT(menu.gobj()), kHeldFocusKey, new WeakWidget(focus),
                               +[](gpointer held) { delete static_cast<WeakWidget*>(held); });
    }
    menu.popup();
}

void keepFocusAcrossMenu(Gtk::Popover& menu, std::function<bool(GtkWidget* held)> giveBack) {
    // The menu closes before a chosen item acts, with the keyboard still on the item: given back
    // now, the keyboard is on the opener when the item runs, which may take it on (a field, a tray
    // of its own); given back later, it could not be told from where the toolkit puts it after a
    // menu, the next widget that takes it (a divider, a text field), and stayed there. A focused
    // widget clears the toolkit's own move.
    menu.signal_closed().connect([&menu, giveBack = std::move(giveBack)] {
        auto* window = dynamic_cast<Gtk::Window*>(menu.get_root());
        if (window == nullptr) return;
        const auto* held = static_cast<const WeakWidget*>(g_object_get_data(G_OBJECT(menu.gobj()), kHeldFocusKey));
        const auto before = held != nullptr ? held->get() : WeakWidget::Held(nullptr);
        g_object_set_data(G_OBJECT(menu.gobj()), kHeldFocusKey, nullptr);
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window->gobj()));
        // Elsewhere already: an item acted before closing its menu, or a click took it.
        if (focus != nullptr && !gtk_widget_is_ancestor(focus, GTK_WIDGET(menu.gobj()))) return;
        (void)giveBack(before.get());
    });
}

bool focusMenuOpener(GtkWidget* opener, GtkWidget* held) {
    if (opener == nullptr || !gtk_widget_is_drawable(opener)) return false;
    const bool inside = held != nullptr && (held == opener || gtk_widget_is_ancestor(held, opener));
    if (inside && gtk_widget_is_drawable(held) && gtk_widget_grab_focus(held)) return true;
    // The opener may be a row around its button: the button inside takes it then.
    return gtk_widget_grab_focus(opener) || gtk_widget_child_focus(opener, GTK_DIR_TAB_FORWARD);
}

bool asksForContextMenu(guint keyval, Gdk::ModifierType state) {
    const auto modifiers = state & (Gdk::ModifierType::SHIFT_MASK | Gdk::ModifierType::CONTROL_MASK |
                                    Gdk::ModifierType::ALT_MASK | Gdk::ModifierType::SUPER_MASK);
    const bool menuKey = keyval == GDK_KEY_Menu && modifiers == Gdk::ModifierType{};
    const bool shiftF10 = keyval == GDK_KEY_F10 && modifiers == Gdk::ModifierType::SHIFT_MASK;
    return menuKey || shiftF10;
}

Glib::RefPtr<Gtk::EventControllerKey> openContextMenuOnKeys(Gtk::Widget& owner, std::function<bool()> open,
                                                             bool beforeFocused) {
    auto keys = Gtk::EventControllerKey::create();
    if (beforeFocused) keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [open = std::move(open)](guint keyval, guint, Gdk::ModifierType state) {
            return asksForContextMenu(keyval, state) && open();
        },
        false);
    owner.add_controller(keys);
    return keys;
}

}  // namespace velmo
