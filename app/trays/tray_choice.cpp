#include "app/trays/tray_choice.hpp"

#include <gtkmm/eventcontrollermotion.h>

#include <utility>

#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"

namespace velmo {

void makeTrayChoice(Gtk::Widget& row, StyledButton& button, double radius, std::function<void()> choose,
                    std::function<void()> hover) {
    button.button().set_focusable(false);
    button.button().set_focus_on_click(false);
    button.signalClicked().connect([choose = std::move(choose)] {
        if (choose) choose();
    });
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([hover = std::move(hover)](double, double) {
        if (hover) hover();
    });
    row.add_controller(motion);
    roundHitShape(row, radius);
}

}  // namespace velmo
