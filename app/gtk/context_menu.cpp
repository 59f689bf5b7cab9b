#include "app/gtk/context_menu.hpp"

#include <glibmm/main.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>

#include <memory>
#include <utility>

#include "app/gtk/keyboard_form.hpp"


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

void keepFocusAcrossMenu(Gtk::Popover& menu, std::function<bool()> giveBack) {
    // The toolkit moves the focus on at the frame after the menu has gone, to whatever follows the
    // menu's parent; a chosen item's action may take it into a field or a tray of its own, which
    // keeps it. Any other landing place (a divider, a filter chip) gives it back.
    menu.signal_closed().connect([&menu, giveBack = std::move(giveBack)] {
        auto* window = dynamic_cast<Gtk::Window*>(menu.get_root());
        if (window == nullptr) return;
        auto watch = std::make_shared<sigc::connection>();
        const auto look = [&menu, window, giveBack, watch] {
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window->gobj()));
            if (!watch->connected()) return;
            const bool divider =
                focus != nullptr && gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(focus)) == GTK_ACCESSIBLE_ROLE_SEPARATOR;
            const bool taken =
                focus != nullptr && (GTK_IS_TEXT(focus) || GTK_IS_TEXT_VIEW(focus) || liesInKeyboardForm(focus));
            // Inside the menu still, or nowhere yet: the toolkit has not moved it on.
            if (focus == nullptr || gtk_widget_is_ancestor(focus, GTK_WIDGET(menu.gobj()))) return;
            watch->disconnect();
            if (!taken || divider) (void)giveBack();
        };
        // Both end with the menu, which the look reads.
        *watch = window->property_focus_widget().signal_changed().connect(sigc::track_obj(look, menu));
        Glib::signal_idle().connect_once(sigc::track_obj(look, menu));
        // A frame or two is all the toolkit takes.
        Glib::signal_timeout().connect_once([watch] { watch->disconnect(); }, 500);
    });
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
