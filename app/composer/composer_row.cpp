/*
 * Puts a label and a borrowed content widget side by side; the label is drawn but skipped by
 * assistive technologies, since the same text can name the group around it.
 */
#include "app/composer/composer_row.hpp"

#include <gtk/gtk.h>

#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

void composerGroup(Gtk::Widget& widget, const std::string& name) {
    g_object_set(widget.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

ComposerRow::ComposerRow(const std::string& label, Gtk::Widget& content, Grouping grouping)
    : Glib::ObjectBase("VelmoComposerRow"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, spacing),
      label_(label),
      content_(content) {
    set_valign(Gtk::Align::START);
    applyTextStyle(label_, TextStyle::metadata);
    label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    label_.set_size_request(labelWidth, labelHeight);
    label_.set_xalign(0);
    label_.set_valign(Gtk::Align::START);
    label_.set_single_line_mode(true);
    gtk_accessible_update_state(GTK_ACCESSIBLE(label_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    content_.set_hexpand(true);
    content_.set_halign(Gtk::Align::FILL);
    // -1 leaves the width to the box, so just the height has a floor.
    content_.set_size_request(-1, contentMinHeight);
    append(label_);
    append(content_);
    if (grouping == Grouping::self) composerGroup(*this, label);
}

ComposerRow::~ComposerRow() {
    // The content is the caller's and the label is a member destroyed before the `Gtk::Box` base,
    // so both leave the box here, while they and the box are still whole.
    remove(content_);
    remove(label_);
}

}  // namespace velmo
