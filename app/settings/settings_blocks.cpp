/*
 * Builds the widgets the settings pages are made of and keeps their layout in step with one narrow
 * flag. publishSettingsNarrow stores the flag on a host widget and walks down the tree to tell the
 * readers there; a row or column shown later climbs its ancestors with settingsIsNarrow when it is
 * mapped, so both paths end in the same arrange step. User actions travel the other way, from the
 * GTK signal through the closure the maker gave. Several destructors take a child out by hand,
 * because a widget held as a member or by the caller must not go while a container still holds it.
 */
#include "app/settings/settings_blocks.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include "app/design/raised_surface.hpp"
#include "app/design/switch_control.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/design/elevation.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

// The quark is made once and shared by the writer and the reader of the flag. It keeps a pointer
// to its string, which a literal allows.
GQuark narrowQuark() {
    static const GQuark quark = g_quark_from_static_string("velmo-settings-narrow");
    return quark;
}

// Every reader at or below `widget`.
void tellReaders(GtkWidget* widget, bool isNarrow) {
    // The walk starts at the children, so the host that publishes is not told itself. It goes on
    // below a reader too, since readers can be nested, and a widget whose wrapper is not a reader
    // just fails the cast.
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (auto* reader = dynamic_cast<SettingsNarrowReader*>(Glib::wrap(child, false))) {
            reader->settingsNarrowChanged(isNarrow);
        }
        tellReaders(child, isNarrow);
    }
}

Gtk::Label* makeHeading() {
    // The role is given at construction, because GTK does not let it change later. The label is
    // managed, so the container it is appended to owns it and the classes keep a bare pointer.
    auto* heading = GTK_WIDGET(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr));
    return Gtk::manage(Glib::wrap(GTK_LABEL(heading)));
}

void style(Gtk::Label& label, const TextStyle& text, ColorToken color, bool wraps) {
    label.set_xalign(0);
    applyTextStyle(label, text);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    if (wraps) {
        // The whole text always shows, on as many lines as it needs.
        label.set_wrap(true);
        // Breaks inside a word only when the word alone is wider than the line, so a long address
        // cannot force the pane wider.
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label.set_natural_wrap_mode(Gtk::NaturalWrapMode::WORD);
    }
}

constexpr int kRowMinimumHeight = 36;
constexpr int kRowPadding = 8;
constexpr int kOptionSpacing = 24;

}  // namespace

void publishSettingsNarrow(Gtk::Widget& host, bool isNarrow) {
    GObject* object = G_OBJECT(host.gobj());
    const bool had = g_object_get_qdata(object, narrowQuark()) != nullptr;
    const bool was = GPOINTER_TO_INT(g_object_get_qdata(object, narrowQuark())) == 2;
    // Unset data reads as null, so wide is stored as 1 and narrow as 2 to tell "never published"
    // from "wide". A first false stores 1 and tells the readers, a second false returns early, and
    // a true then stores 2 and tells them again. Storing comes before telling, so a reader that
    // asks during the call gets the new value.
    g_object_set_qdata(object, narrowQuark(), GINT_TO_POINTER(isNarrow ? 2 : 1));
    if (had && was == isNarrow) return;
    tellReaders(host.gobj(), isNarrow);
}

bool settingsIsNarrow(const Gtk::Widget& widget) {
    for (GtkWidget* at = const_cast<GtkWidget*>(widget.gobj()); at != nullptr; at = gtk_widget_get_parent(at)) {
        // The nearest mark wins, the widget's own included: a 1 ends the climb with false even if
        // a higher ancestor holds 2.
        if (const gpointer mark = g_object_get_qdata(G_OBJECT(at), narrowQuark())) return GPOINTER_TO_INT(mark) == 2;
    }
    return false;
}

SectionHeader::SectionHeader(SettingsModel::Section section)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4), title_(makeHeading()) {
    title_->set_text(std::string(SettingsModel::title(section)));
    style(*title_, TextStyle::threadSubject, ColorToken::textPrimary, false);
    subtitle_.set_text(std::string(SettingsModel::detail(section)));
    style(subtitle_, TextStyle::rowSubject, ColorToken::textSecondary, true);
    append(*title_);
    append(subtitle_);
    set_margin_start(16);
    set_margin_end(16);
    set_margin_top(4);
}

GroupLabel::GroupLabel(const std::string& title) : label_(makeHeading()) {
    label_->set_text(title);
    style(*label_, TextStyle::metadata, ColorToken::textTertiary, false);
    label_->set_hexpand(true);
    append(*label_);
    set_margin_start(16);
    set_margin_end(16);
    set_margin_top(8);
}

SettingsCard::SettingsCard() : Glib::ObjectBase("VelmoSettingsCard") {}

void SettingsCard::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::card, 12, [&] {
        if (child() != nullptr) snapshot_child(*child(), snapshot);
    });
}

SettingsModule::SettingsModule(std::optional<std::string> title)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), content_(Gtk::Orientation::VERTICAL, 0) {
    if (title) {
        title_ = std::make_unique<GroupLabel>(*title);
        append(*title_);
        gtk_accessible_update_property(GTK_ACCESSIBLE(content_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title->c_str(),
                                       -1);
    }
    content_.set_margin_start(16);
    content_.set_margin_end(16);
    content_.set_margin_top(8);
    content_.set_margin_bottom(8);
    content_.set_hexpand(true);
    card_.setChild(&content_);
    card_.set_hexpand(true);
    append(card_);
}

// Members go in reverse order, so `content_` is destroyed before `card_`; the card has to let go
// of it first.
SettingsModule::~SettingsModule() { card_.setChild(nullptr); }

OptionText::OptionText(const std::string& title, std::optional<std::string> detail, std::optional<std::string> note)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 4), title_(title) {
    style(title_, TextStyle::rowSubject, ColorToken::textPrimary, true);
    append(title_);
    if (detail) {
        detail_ = std::make_unique<Gtk::Label>(*detail);
        style(*detail_, TextStyle::metadata, ColorToken::textSecondary, true);
        append(*detail_);
    }
    if (note) {
        note_ = std::make_unique<Gtk::Label>(*note);
        style(*note_, TextStyle::metadata, ColorToken::textTertiary, true);
        append(*note_);
    }
}

OptionRow::OptionRow(const std::string& title, std::optional<std::string> detail, bool stacksWhenNarrow,
                     Gtk::Widget& control)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      stacksWhenNarrow_(stacksWhenNarrow),
      line_(Gtk::Orientation::HORIZONTAL, kOptionSpacing),
      text_(title, std::move(detail)),
      control_(control) {
    line_.set_size_request(-1, kRowMinimumHeight);
    line_.set_valign(Gtk::Align::CENTER);
    line_.set_vexpand(true);
    text_.set_valign(Gtk::Align::CENTER);
    spacer_.set_hexpand(true);
    line_.append(text_);
    line_.append(spacer_);
    line_.append(control_);
    append(line_);
    set_size_request(-1, kRowMinimumHeight + 2 * kRowPadding);
    set_margin_top(0);
    line_.set_margin_top(kRowPadding);
    line_.set_margin_bottom(kRowPadding);
    // Starts side by side, as no ancestor can be asked before the row has a parent.
    arrange(false);
    // A row that joins an open window reads the window's flag.
    signal_map().connect([this] { arrange(settingsIsNarrow(*this)); });
}

OptionRow::~OptionRow() { line_.remove(control_); }

void OptionRow::settingsNarrowChanged(bool isNarrow) { arrange(isNarrow); }

void OptionRow::arrange(bool isNarrow) {
    const bool stacked = stacksWhenNarrow_ && isNarrow;
    isStacked_ = stacked;
    line_.set_orientation(stacked ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
    line_.set_spacing(stacked ? 8 : kOptionSpacing);
    // Side by side, the spacer takes the free width and pushes the control to the trailing edge.
    // Stacked, it is hidden so that it adds no gap of its own, and the texts expand instead.
    spacer_.set_visible(!stacked);
    control_.set_halign(stacked ? Gtk::Align::START : Gtk::Align::END);
    control_.set_valign(Gtk::Align::CENTER);
    text_.set_hexpand(stacked);
}

NarrowColumn::NarrowColumn(int spacing) : Gtk::Box(Gtk::Orientation::HORIZONTAL, spacing) {
    // One that joins an open window reads the window's flag, as an option row does.
    signal_map().connect([this] { arrange(settingsIsNarrow(*this)); });
}

void NarrowColumn::settingsNarrowChanged(bool isNarrow) { arrange(isNarrow); }

void NarrowColumn::arrange(bool isNarrow) {
    set_orientation(isNarrow ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
}

std::string SwitchRow::hint(const std::string& detail, const std::optional<std::string>& note) {
    return note ? detail + " " + *note : detail;
}

SwitchRow::SwitchRow(const std::string& title, const std::string& detail, bool isOn, std::optional<std::string> note,
                     std::function<void(bool)> action)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, kOptionSpacing), text_(title, detail, note) {
    // The switch speaks for the texts.
    gtk_accessible_update_state(GTK_ACCESSIBLE(text_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    text_.set_valign(Gtk::Align::CENTER);
    spacer_.set_hexpand(true);
    switch_ = std::make_unique<SwitchControl>(title, isOn, [action = std::move(action)](bool on) {
        if (action) withoutAnimation([&] { action(on); });
    });
    switch_->set_valign(Gtk::Align::CENTER);
    const std::string description = hint(detail, note);
    gtk_accessible_update_property(GTK_ACCESSIBLE(switch_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
    append(text_);
    append(spacer_);
    append(*switch_);
    set_size_request(-1, kRowMinimumHeight);
    set_margin_top(kRowPadding);
    set_margin_bottom(kRowPadding);
}

// Defined here because the header only declares SwitchControl, and deleting it through the
// unique_ptr needs the whole type.
SwitchRow::~SwitchRow() = default;

void SwitchRow::setOn(bool isOn) { switch_->setOn(isOn); }

EmptyLine::EmptyLine(const std::string& text) : Gtk::Label(text) {
    style(*this, TextStyle::rowSubject, ColorToken::textSecondary, true);
    set_size_request(-1, kRowMinimumHeight);
    set_yalign(0.5);
}

FailureLine::FailureLine(const std::string& text) : Gtk::Label(text) {
    style(*this, TextStyle::metadata, ColorToken::danger, true);
}

WellField::WellField(Options options) : options_(std::move(options)) {
    entry_.set_hexpand(true);
    // No frame of its own, its text in rowSubject, its prompt in the tertiary colour.
    plainWellEntry(entry_);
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
    focus_ = Gtk::EventControllerFocus::create();
    // An entry hands the keyboard to a text widget inside it, so the controller is asked whether
    // it contains the focus. Repeats of the same answer are dropped before the closure is called.
    focus_->property_contains_focus().signal_changed().connect([this] {
        const bool focused = focus_->contains_focus();
        if (focused == isFocused_) return;
        isFocused_ = focused;
        if (options_.onFocusChange) options_.onFocusChange(focused);
    });
    entry_.add_controller(focus_);
    well_ = std::make_unique<TextWell>(entry_, Radius::control);
    well_->set_hexpand(true);
    entry_.set_margin_start(8);
    entry_.set_margin_end(8);
    well_->set_size_request(-1, 28);
    entry_.set_valign(Gtk::Align::CENTER);
    append(*well_);
}

WellField::~WellField() {
    // The controller goes first, so that focus lost while the well is taken out does not call
    // `onFocusChange`.
    entry_.remove_controller(focus_);
    remove(*well_);
    well_.reset();
}

void WellField::setText(const std::string& text) {
    // The entry emits its changed signal inside set_text, so the flag has to be up for the whole
    // call.
    isFilling_ = true;
    entry_.set_text(text);
    isFilling_ = false;
}

std::string WellField::text() const { return entry_.get_text(); }

void WellField::setFocused(bool focused) {
    if (focused) {
        entry_.grab_focus();
        return;
    }
    // Without this check, the call would clear the window's focus even when another widget holds
    // it.
    if (!isFocused_) return;
    if (auto* root = entry_.get_root()) root->unset_focus();
}

}  // namespace velmo
