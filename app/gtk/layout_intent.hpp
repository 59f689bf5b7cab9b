#pragma once
#include <gtk/gtk.h>

#include <pangomm/layout.h>

namespace Gtk {
class Label;
class Widget;
}  // namespace Gtk

namespace velmo {

// What the design means a widget to do past its room, said to the layout walk of scripted runs,
// which takes any other ellipsis or overhang it sees for a fault. Main thread only.

// The design cuts this label's text with an ellipsis where it lacks room: sets the mode too.
void ellipsizeByDesign(Gtk::Label& label, Pango::EllipsizeMode mode = Pango::EllipsizeMode::END);
[[nodiscard]] bool isEllipsizedByDesign(GtkWidget* label) noexcept;

// The widget's children stand past its edges on purpose: a hit area taller than its row, a list
// reaching into its container's padding, a label read by assistive technologies and never seen.
void overhangByDesign(GtkWidget* parent) noexcept;
[[nodiscard]] bool overhangsByDesign(GtkWidget* parent) noexcept;

}  // namespace velmo
