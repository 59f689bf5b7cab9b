#pragma once
#include <gtkmm/label.h>

#include "app/design/text_fonts.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// A text of the writing help's views: the style's face at `size` points in the token's colour,
// from the leading edge; a wrapping one wraps within the width it is given rather than asking for
// its whole line.
inline void helpText(Gtk::Label& label, const TextStyle& style, double size, ColorToken color, bool wraps) {
    applyTextStyleSized(label, style, size);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_xalign(0);
    if (!wraps) return;
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_max_width_chars(1);
}

}  // namespace velmo
