#include "app/composer/recipient_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <utility>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/recipient_chip.hpp"
#include "app/design/flow_layout.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr double kRecipientFlowSpacing = 4;
constexpr int kRecipientFlowPadding = 2;
constexpr int kTrailingHeight = 28;
constexpr int kNoteBottom = 4;
// Room for the cursor after the last character.
constexpr int kEntryCaretRoom = 4;

constexpr const char* kChipAreaClass = "velmo-chip-area";

// A scroll view asks at least its scroll bar's height, which the theme makes taller than a line of
// chips; a short slider lets one line of chips stand without scrolling.
void shortSlider(Gtk::Widget& area) {
    static const bool added = [] {
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(std::string("scrolledwindow.") + kChipAreaClass +
                                 " > scrollbar slider { min-height: 8px; } scrolledwindow." + kChipAreaClass +
                                 " > scrollbar { min-height: 0; }");
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)added;
    area.add_css_class(kChipAreaClass);
}

Pango::AttrList entryAttributes() {
    Pango::AttrList attributes;
    auto font = Pango::Attribute::create_attr_font_desc(fontDescription(TextStyle::rowSubject));
    attributes.insert(font);
    return attributes;
}

}  // namespace

RecipientChipArea::RecipientChipArea(Gtk::Widget& content, int maxHeight)
    : Glib::ObjectBase("VelmoRecipientChipArea"), content_(content), maxHeight_(maxHeight) {
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    // The chips and the field inside take the keyboard and bring themselves into view: the
    // scroller is no stop of its own (To, Cc and Bcc would each be a nameless one).
    scroller_.set_focusable(false);
    scroller_.set_max_content_height(maxHeight_);
    shortSlider(scroller_);
    scroller_.set_child(content_);
    setChild(&scroller_);
}

RecipientChipArea::~RecipientChipArea() {
    setChild(nullptr);
    scroller_.unset_child();
}

Gtk::SizeRequestMode RecipientChipArea::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

void RecipientChipArea::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    scroller_.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::HORIZONTAL) return;
    int contentMinimum = 0;
    int contentNatural = 0;
    int ignored = 0;
    content_.measure(orientation, forSize, contentMinimum, contentNatural, ignored, ignored);
    natural = std::max(minimum, std::min(contentNatural, maxHeight_));
    minimum = natural;
}

RecipientRow::RecipientRow(std::shared_ptr<ComposerModel> model, ComposerField field,
                           Observable<std::optional<ComposerField>>& focus, Gtk::Widget* trailing)
    : Glib::ObjectBase("VelmoRecipientRow"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(std::move(model)),
      field_(field),
      focus_(focus),
      trailing_(trailing),
      flow_(std::make_unique<FlowContainer>(kRecipientFlowSpacing, kRecipientFlowSpacing)) {
    const std::string label(ComposerWording::fieldName(field_));

    Pango::AttrList attributes = entryAttributes();
    entry_.set_attributes(attributes);
    entry_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    entry_.set_has_frame(false);
    plainTrayField(entry_);
    // The entry is as wide as its text, never narrower than 88: its width is set with the text.
    entry_.set_width_chars(1);
    entry_.set_max_width_chars(1);
    entry_.set_size_request(entryMinWidth, entryHeight);
    entry_.set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    entry_.signal_changed().connect([this] {
        if (showing_) return;
        // The model writes back what it kept (a committed address leaves), which then shows.
        model_->setInput(entry_.get_text(), field_);
    });
    entry_.signal_activate().connect([this] { model_->advanceFocus(field_); });
    auto keyboard = Gtk::EventControllerFocus::create();
    keyboard->signal_enter().connect([this] { focus_.set(field_); });
    keyboard->signal_leave().connect([this] {
        // A window that loses the keyboard keeps its focused field.
        const auto* window = dynamic_cast<Gtk::Window*>(entry_.get_root());
        if (window != nullptr && !window->is_active()) return;
        if (focus_.get() == field_) focus_.set(std::nullopt);
    });
    entry_.add_controller(keyboard);

    flow_->set_margin_top(kRecipientFlowPadding);
    flow_->set_margin_bottom(kRecipientFlowPadding);
    flow_->set_hexpand(true);
    flow_->set_valign(Gtk::Align::START);
    flow_->append(entry_);
    chipArea_ = std::make_unique<RecipientChipArea>(*flow_, chipAreaMaxHeight);
    nameScroller(chipArea_->scroller(), (label + " recipients").c_str());
    chipArea_->set_hexpand(true);
    chipArea_->set_valign(Gtk::Align::START);
    composerAnchor(*chipArea_, ComposerAnchor::recipients(field_));

    trailingBox_.set_valign(Gtk::Align::CENTER);
    trailingBox_.set_size_request(-1, kTrailingHeight);
    if (trailing_ != nullptr) trailingBox_.append(*trailing_);
    content_.set_valign(Gtk::Align::START);
    content_.append(*chipArea_);
    content_.append(trailingBox_);
    row_ = std::make_unique<ComposerRow>(label, content_, ComposerRow::Grouping::byOwner);

    applyTextStyle(note_, TextStyle::metadata);
    note_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::danger));
    note_.set_xalign(0);
    note_.set_wrap(true);
    note_.set_margin_start(noteInset);
    note_.set_margin_bottom(kNoteBottom);
    note_.set_visible(false);
    append(*row_);
    append(note_);
    composerGroup(*this, label);

    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(model_->session.subscribe(follow));
    subscriptions_.push_back(model_->sendState.subscribe(follow));
    subscriptions_.push_back(model_->submittingDraftID.subscribe(follow));
    subscriptions_.push_back(model_->fieldNote.subscribe(follow));
    subscriptions_.push_back(focus_.subscribe([this] { followFocus(); }));
    refresh();
}

RecipientRow::~RecipientRow() {
    subscriptions_.clear();
    for (const auto& chip : chips_) flow_->remove(*chip);
    flow_->remove(entry_);
    content_.remove(*chipArea_);
    chipArea_.reset();
    if (trailing_ != nullptr) trailingBox_.remove(*trailing_);
    remove(note_);
    remove(*row_);
    row_.reset();
    leaving_.clear();
}

void RecipientRow::refresh() {
    const bool editing = model_->isEditing();
    const std::vector<Participant> recipients = model_->recipients(field_);
    if (!shownRecipients_ || *shownRecipients_ != recipients || shownEditing_ != editing) {
        rebuildChips(recipients, editing);
    }
    entry_.set_visible(editing);
    entry_.set_placeholder_text(recipients.empty() ? std::string(ComposerWording::recipientPlaceholder) : "");
    showInput(model_->input(field_));
    const auto& note = model_->fieldNote.get();
    const bool noted = note && note->field == field_;
    if (noted) note_.set_text(note->text);
    note_.set_visible(noted);
    followFocus();
}

void RecipientRow::rebuildChips(const std::vector<Participant>& recipients, bool editing) {
    // The entry stays where it is: taken out and put back, it would lose the keyboard after every
    // recipient typed.
    for (auto& chip : chips_) {
        flow_->remove(*chip);
        leaving_.release(std::move(chip));
    }
    chips_.clear();
    for (std::size_t index = 0; index < recipients.size(); ++index) {
        // The position is the one the chips were built at, as the model counts it.
        auto chip = std::make_unique<RecipientChip>(recipients[index], editing, [this, index] {
            model_->removeRecipient(index, field_);
            if (model_->fieldNote.get() && model_->fieldNote.get()->field == field_) model_->fieldNote.set(std::nullopt);
        });
        flow_->insertBefore(*chip, entry_);
        chips_.push_back(std::move(chip));
    }
    shownRecipients_ = recipients;
    shownEditing_ = editing;
}

void RecipientRow::showInput(const std::string& text) {
    if (std::string(entry_.get_text()) != text) {
        showing_ = true;
        entry_.set_text(text);
        entry_.set_position(-1);
        showing_ = false;
    }
    int width = 0;
    int height = 0;
    const auto layout = entry_.create_pango_layout(text);
    Pango::AttrList attributes = entryAttributes();
    layout->set_attributes(attributes);
    layout->get_pixel_size(width, height);
    entry_.set_size_request(std::max(entryMinWidth, width + kEntryCaretRoom), entryHeight);
}

void RecipientRow::followFocus() {
    if (focus_.get() == field_ && entry_.get_visible() && entry_.get_root() != nullptr &&
        (entry_.get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) != Gtk::StateFlags::FOCUS_WITHIN) {
        entry_.grab_focus();
        entry_.set_position(-1);
    }
}

}  // namespace velmo
