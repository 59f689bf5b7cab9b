#include "app/settings/settings_blocks.hpp"

#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

SettingsModule::SettingsModule(std::optional<std::string> title)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s2)),
      content_(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s3)) {
    if (title) {
        title_ = std::make_unique<Gtk::Label>(*title);
        title_->set_xalign(0);
        applyTextStyle(*title_, TextStyle::rowSender);
        title_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
        gtk_accessible_update_property(GTK_ACCESSIBLE(content_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title->c_str(),
                                       -1);
        append(*title_);
    }
    append(content_);
}

SettingsModule::~SettingsModule() = default;

EmptyLine::EmptyLine(const std::string& text) : Gtk::Label(text) {
    set_xalign(0);
    set_wrap(true);
    applyTextStyle(*this, TextStyle::metadata);
    add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
}

WellField::WellField(Options options) : options_(std::move(options)) {
    entry_.set_hexpand(true);
    entry_.set_has_frame(false);
    entry_.set_placeholder_text(options_.prompt);
    entry_.set_visibility(!options_.isSecure);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   options_.label.c_str(), -1);
    entry_.signal_activate().connect([this] {
        if (options_.onSubmit) options_.onSubmit();
    });
    entry_.signal_changed().connect([this] {
        if (!isFilling_ && options_.onChange) options_.onChange(entry_.get_text());
    });
    well_ = std::make_unique<TextWell>(entry_, Radius::control);
    well_->set_hexpand(true);
    append(*well_);
}

WellField::~WellField() {
    remove(*well_);
    well_.reset();
}

void WellField::setText(const std::string& text) {
    isFilling_ = true;
    entry_.set_text(text);
    isFilling_ = false;
}

std::string WellField::text() const { return entry_.get_text(); }

GmailLabelsSettingsList::GmailLabelsSettingsList(std::string accountID)
    : Gtk::Box(Gtk::Orientation::VERTICAL, static_cast<int>(Spacing::s1)), accountID_(std::move(accountID)) {}

}  // namespace velmo
