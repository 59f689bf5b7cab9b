#include "app/trays/tray_field.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include <array>
#include <cstdio>
#include <utility>

#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr const char* kTrayFieldClass = "velmo-tray-field";

}  // namespace

void plainTrayField(Gtk::Widget& field) {
    static const Glib::RefPtr<Gtk::CssProvider> provider = [] {
        auto made = Gtk::CssProvider::create();
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), made,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return made;
    }();
    const Gdk::RGBA colour = tokenColor(ColorToken::textTertiary);
    std::array<char, 320> css{};
    std::snprintf(css.data(), css.size(),
                  "entry.%s { background: none; border: none; box-shadow: none; outline: none; min-height: 0; "
                  "padding: 0; } entry.%s > text > placeholder { color: rgba(%d,%d,%d,%.3f); }",
                  kTrayFieldClass, kTrayFieldClass, static_cast<int>(colour.get_red() * 255 + 0.5),
                  static_cast<int>(colour.get_green() * 255 + 0.5), static_cast<int>(colour.get_blue() * 255 + 0.5),
                  colour.get_alpha());
    provider->load_from_data(css.data());
    field.add_css_class(kTrayFieldClass);
}

void plainWellEntry(Gtk::Entry& entry) {
    Pango::AttrList attributes;
    auto font = Pango::Attribute::create_attr_font_desc(fontDescription(TextStyle::rowSubject));
    attributes.insert(font);
    entry.set_attributes(attributes);
    entry.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    entry.set_has_frame(false);
    plainTrayField(entry);
}

TrayField::TrayField(const std::string& prompt, const std::string& label, std::function<void(std::string)> written)
    : Glib::ObjectBase("VelmoTrayField"), written_(std::move(written)) {
    entry_.set_placeholder_text(prompt);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    plainWellEntry(entry_);
    entry_.set_margin_start(12);
    entry_.set_margin_end(12);
    entry_.set_valign(Gtk::Align::CENTER);
    entry_.set_hexpand(true);
    entry_.signal_changed().connect([this] {
        if (!showing_ && written_) written_(entry_.get_text());
    });
    well_ = std::make_unique<TextWell>(entry_, radius);
    well_->set_size_request(-1, static_cast<int>(height));
    set_hexpand(true);
    setChild(well_.get());
}

TrayField::~TrayField() {
    setChild(nullptr);
    well_.reset();
}

void TrayField::show(const std::string& text) {
    if (std::string(entry_.get_text()) == text) return;
    showing_ = true;
    entry_.set_text(text);
    entry_.set_position(-1);
    showing_ = false;
}

std::string TrayField::text() const { return entry_.get_text(); }

bool TrayField::hasKeyboard() const { return well_->isFocused(); }

void TrayField::takeKeyboard() {
    entry_.grab_focus();
    entry_.set_position(-1);
}

}  // namespace velmo
