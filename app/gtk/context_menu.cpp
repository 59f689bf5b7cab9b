#include "app/gtk/context_menu.hpp"

#include <gtkmm/gestureclick.h>

#include <utility>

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

}  // namespace velmo
