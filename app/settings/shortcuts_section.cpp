#include "app/settings/shortcuts_section.hpp"

#include <gtk/gtk.h>

#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "app/settings/settings_blocks.hpp"
#include "platform/enums/raw_value.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr Shortcut::Group kGroups[] = {Shortcut::Group::navigation, Shortcut::Group::threads, Shortcut::Group::todos,
                                       Shortcut::Group::general};

void unheardShortcutPart(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// A row is read as one piece of static text.
void shortcutRowClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_LABEL);
}

}  // namespace

ShortcutRow::ShortcutRow(const Shortcut& shortcut)
    : Glib::ObjectBase("VelmoShortcutRow"),
      Glib::ExtraClassInit(shortcutRowClassInit),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 4),
      id_(shortcut.id),
      label_(shortcut.title + ": " + shortcut.spokenKeys()),
      title_(shortcut.title) {
    title_.set_xalign(0);
    // A narrow settings pane leaves less than a title and its keys need: the title wraps
    // rather than pushing the keys past the card. A wrapping label asks for little more than its
    // longest word, so the title itself takes the row's spare width, or it breaks after every word.
    title_.set_wrap(true);
    title_.set_hexpand(true);
    title_.set_wrap_mode(Pango::WrapMode::WORD);
    applyTextStyle(title_, TextStyle::rowSubject);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    title_.set_valign(Gtk::Align::CENTER);
    unheardShortcutPart(title_);
    append(title_);
    spacer_.set_size_request(16, -1);
    append(spacer_);
    const auto hints = shortcut.hints();
    for (std::size_t index = 0; index < hints.size(); ++index) {
        if (index > 0 && shortcut.isRange) {
            auto to = std::make_unique<Gtk::Label>("to");
            applyTextStyle(*to, TextStyle::metadata);
            to->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
            to->set_margin_start(4);
            to->set_margin_end(4);
            to->set_valign(Gtk::Align::CENTER);
            unheardShortcutPart(*to);
            append(*to);
            keys_.push_back(std::move(to));
        }
        auto cap = std::make_unique<KeyHint>(hints[index], KeyHint::Style::chip);
        cap->set_valign(Gtk::Align::CENTER);
        unheardShortcutPart(*cap);
        append(*cap);
        keys_.push_back(std::move(cap));
    }
    set_size_request(-1, 32);
    // One piece of text for assistive technologies, read as the title and the keys in words.
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label_.c_str(), -1);
}

ShortcutRow::~ShortcutRow() = default;

std::vector<std::string> ShortcutRow::shownKeys() const {
    std::vector<std::string> shown;
    for (const auto& key : keys_) {
        if (const auto* cap = dynamic_cast<const KeyHint*>(key.get())) shown.push_back(cap->key());
        else if (const auto* word = dynamic_cast<const Gtk::Label*>(key.get())) shown.push_back(word->get_text());
    }
    return shown;
}

ShortcutsSection::ShortcutsSection() : Gtk::Box(Gtk::Orientation::VERTICAL, 16) {
    for (const Shortcut::Group group : kGroups) {
        modules_.push_back(std::make_unique<SettingsModule>(std::string(rawValue(group))));
        for (const Shortcut& shortcut : Shortcuts::shortcuts(group)) {
            rows_.push_back(std::make_unique<ShortcutRow>(shortcut));
            modules_.back()->content().append(*rows_.back());
        }
        append(*modules_.back());
    }
}

ShortcutsSection::~ShortcutsSection() = default;

std::vector<SettingsModule*> ShortcutsSection::modules() const {
    std::vector<SettingsModule*> modules;
    for (const auto& module : modules_) modules.push_back(module.get());
    return modules;
}

std::vector<ShortcutRow*> ShortcutsSection::rows() const {
    std::vector<ShortcutRow*> rows;
    for (const auto& row : rows_) rows.push_back(row.get());
    return rows;
}

}  // namespace velmo
