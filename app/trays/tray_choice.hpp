#pragma once
#include <functional>

namespace Gtk {
class Widget;
}

namespace velmo {

class StyledButton;

// Makes `button`, the child of `row`, one choice of a tray: it never takes the keyboard (it stays
// in the tray's field, and the tray's keys move the highlight), a click runs `choose`, the pointer
// entering `row` runs `hover` (once per entry), and the row takes the pointer only within its
// rounded shape of `radius`. Either action may be empty.
void makeTrayChoice(Gtk::Widget& row, StyledButton& button, double radius, std::function<void()> choose,
                    std::function<void()> hover);

}  // namespace velmo
