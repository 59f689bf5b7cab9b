#include "app/palette/hint_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {

HintRow::HintRow() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8) {
    set_margin_start(8);
    set_margin_end(8);
    set_margin_top(4);
    set_size_request(-1, 28 - 4);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

HintRow::~HintRow() { clear(); }

void HintRow::cap(const std::string& key, int leading) {
    auto hint = std::make_unique<KeyHint>(key, KeyHint::Style::chip);
    hint->set_valign(Gtk::Align::CENTER);
    hint->set_margin_start(leading);
    append(*hint);
    parts_.push_back(std::move(hint));
}

void HintRow::words(const std::string& text) {
    auto label = std::make_unique<Gtk::Label>(text);
    applyTextStyleSized(*label, TextStyle::body, 12);
    label->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label->set_single_line_mode(true);
    append(*label);
    parts_.push_back(std::move(label));
}

void HintRow::spacer(int least) {
    auto gap = std::make_unique<Gtk::Box>();
    gap->set_hexpand(true);
    gap->set_size_request(least, -1);
    append(*gap);
    parts_.push_back(std::move(gap));
}

void HintRow::clear() {
    for (auto& part : parts_) remove(*part);
    parts_.clear();
}

std::vector<std::string> HintRow::texts() const {
    std::vector<std::string> found;
    for (const auto& part : parts_) {
        if (const auto* hint = dynamic_cast<const KeyHint*>(part.get())) found.push_back(hint->key());
        if (const auto* label = dynamic_cast<const Gtk::Label*>(part.get())) found.push_back(label->get_text());
    }
    return found;
}

}  // namespace velmo
