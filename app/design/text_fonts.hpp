#pragma once
#include <pangomm/attrlist.h>
#include <pangomm/fontdescription.h>

#include "ui/design/text_style.hpp"

namespace Gtk {
class Label;
class TextView;
}

namespace velmo {

// The style's font as Pango describes it: family, weight and an absolute size in pixels.
[[nodiscard]] Pango::FontDescription fontDescription(const TextStyle& style);

// Sets a label in the style; tabular digits switch on the font's `tnum` feature. Only the font:
// views that show body text add its line spacing themselves.
void applyTextStyle(Gtk::Label& label, const TextStyle& style, bool monospacedDigits = false);
// Stands the label's lines `extra` points further apart than the style's font would.
void addLineSpacing(Gtk::Label& label, const TextStyle& style, double extra);
// The style's face and weight at another size, in points (a one-off text with no style of its own).
void applyTextStyleSized(Gtk::Label& label, const TextStyle& style, double size, bool monospacedDigits = false);

// Sets a text view in the style's face and size on no ground of its own, through a display-wide
// rule for `cssClass` (one class per style), which the view takes.
void applyTextViewStyle(Gtk::TextView& view, const TextStyle& style, const char* cssClass);

// The height of the style's capitals in points, from the metrics of the font the desktop picks
// for it (the font's own cap height, else what its outlines give).
[[nodiscard]] double capHeight(const TextStyle& style);

}  // namespace velmo
