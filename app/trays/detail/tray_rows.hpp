#pragma once
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo::tray_rows {

// A one-line text of a tray row in its style and colour; the row is read as one through its button,
// so the label itself is hidden from assistive technologies.
inline void styleRowText(Gtk::Label& label, const TextStyle& style, ColorToken color, bool monospacedDigits = false) {
    applyTextStyle(label, style, monospacedDigits);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_single_line_mode(true);
    label.set_xalign(0);
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// Scrolls `list` the least that shows all of `row`, a descendant of `column` (the list's content).
inline void revealRow(Gtk::ScrolledWindow& list, GtkWidget* column, GtkWidget* row) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(row, column, &bounds)) return;
    auto adjustment = list.get_vadjustment();
    const double top = bounds.origin.y;
    const double bottom = top + bounds.size.height;
    const double value = adjustment->get_value();
    const double page = adjustment->get_page_size();
    if (top < value) {
        adjustment->set_value(top);
    } else if (bottom > value + page) {
        adjustment->set_value(bottom - page);
    }
}

}  // namespace velmo::tray_rows
