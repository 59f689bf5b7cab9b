#include "app/trays/triage_tray.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "app/design/key_hint.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/design/token_style_sheet.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/triage_option_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

constexpr const char* kTriageFieldClass = "velmo-triage-field";
constexpr double kTriageRowRadius = 18;
constexpr int kTriageHeaderLineHeight = 28;
constexpr int kTriageHeaderPadding = 12;
constexpr int kTriageFooterPadding = 8;
constexpr int kTriageNameRowWidth = 264;
constexpr double kTriageNameSymbolSize = 20;

// The two fields are plain text on the well's ground: the theme's frame, ground and padding go,
// and the placeholder takes the tertiary text colour of the token sheet.
void addTriageFieldSheet(const Glib::RefPtr<Gdk::Display>& display) {
    static const bool added = [&] {
        const std::string field = std::string(".") + kTriageFieldClass;
        const std::string sheet = field +
                                  " { background: none; border: none; box-shadow: none; outline: none; "
                                  "min-height: 0; padding: 0; }\n" +
                                  field + " text > placeholder { opacity: 1; color: @" +
                                  GtkTokenSheet::colorName(ColorToken::textTertiary) + "; }\n";
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data(sheet);
        // Above the token sheet, whose colours it names.
        Gtk::StyleContext::add_provider_for_display(display, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
        return true;
    }();
    (void)added;
}

void hideFromAssistiveTechnology(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// The one-line text of the tray's headings and hints: 12-point secondary text, padded 12 at the
// sides, 28 high.
void styleHeaderLine(Gtk::Label& label) {
    label.set_single_line_mode(true);
    label.set_xalign(0);
    label.set_margin_start(kTriageHeaderPadding);
    label.set_margin_end(kTriageHeaderPadding);
    label.set_size_request(-1, kTriageHeaderLineHeight);
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
}

void styleField(Gtk::Entry& field, const char* name, const char* placeholder) {
    addTriageFieldSheet(field.get_display());
    field.add_css_class(kTriageFieldClass);
    field.add_css_class(GtkTokenSheet::typeClass(TextStyle::rowSubject));
    field.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    field.set_has_frame(false);
    field.set_hexpand(true);
    field.set_valign(Gtk::Align::CENTER);
    field.set_placeholder_text(placeholder);
    field.set_tooltip_text(name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(field.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name, -1);
}

// Shows the model's text in a field unless it shows it already, so typing keeps its cursor.
void fillTriageField(Gtk::Entry& field, const std::string& text, bool& filling) {
    if (field.get_text().raw() == text) return;
    filling = true;
    field.set_text(text);
    field.set_position(-1);
    filling = false;
}

void emptyBox(Gtk::Box& box) {
    while (Gtk::Widget* child = box.get_first_child()) box.remove(*child);
}

bool focusIsWithin(Gtk::Widget& widget) {
    return (widget.get_state_flags() & (Gtk::StateFlags::FOCUSED | Gtk::StateFlags::FOCUS_WITHIN)) !=
           Gtk::StateFlags::NORMAL;
}

}  // namespace

TriageTray::TriageTray(std::shared_ptr<InboxModel> model, InboxTray tray)
    : Glib::ObjectBase("VelmoTriageTray"), model_(std::move(model)), tray_(std::move(tray)) {
    if (std::holds_alternative<InboxTray::Snooze>(tray_.value)) {
        kind_ = Kind::snooze;
    } else if (std::holds_alternative<InboxTray::Space>(tray_.value)) {
        kind_ = Kind::space;
    } else if (std::holds_alternative<InboxTray::Failure>(tray_.value)) {
        kind_ = Kind::failure;
    } else {
        kind_ = Kind::other;
    }
    set_focusable(true);

    auto column = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    column_ = column.get();
    column_->set_halign(Gtk::Align::FILL);
    column_->append(header_);
    column_->append(rowsBox_);
    panel_ = trayPanel(std::move(column), model_->triageModel.trayTitle().value_or(""));
    // The tray panel's own frame is the one assistive technologies meet; this wrapper only
    // directs the keyboard.
    setChild(panel_.get());

    const auto footerKey = [this](Gtk::Box& footer, const char* key) {
        auto cap = std::make_unique<KeyHint>(key, KeyHint::Style::chip);
        cap->set_valign(Gtk::Align::CENTER);
        footer.append(*cap);
        footerParts_.push_back(std::move(cap));
    };
    const auto footerText = [this](Gtk::Box& footer, const char* text) {
        auto label = std::make_unique<Gtk::Label>(text);
        applyTextStyle(*label, TextStyle::metadata);
        label->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        footer.append(*label);
        footerParts_.push_back(std::move(label));
    };
    const auto footerGap = [this](Gtk::Box& footer) {
        auto gap = std::make_unique<Gtk::Box>();
        gap->set_hexpand(true);
        gap->set_size_request(16, -1);
        footer.append(*gap);
        footerParts_.push_back(std::move(gap));
    };
    const auto styleFooter = [](Gtk::Box& footer) {
        footer.set_margin_start(kTriageFooterPadding);
        footer.set_margin_end(kTriageFooterPadding);
        footer.set_size_request(-1, kTriageHeaderLineHeight);
        hideFromAssistiveTechnology(footer);
    };
    styleHeaderLine(hint_);

    switch (kind_) {
        case Kind::snooze: {
            styleField(snoozeField_, Words::snoozeField, Words::snoozePlaceholder);
            snoozeField_.set_margin_start(kTriageHeaderPadding);
            snoozeField_.set_margin_end(kTriageHeaderPadding);
            snoozeWell_ = std::make_unique<TextWell>(snoozeField_, kTriageRowRadius);
            snoozeWell_->set_size_request(-1, static_cast<int>(Layout::trayRowHeight));
            header_.append(*snoozeWell_);
            header_.append(hint_);
            snoozeField_.signal_changed().connect([this] {
                if (!filling_) model_->trays.snoozeText.set(snoozeField_.get_text());
            });
            snoozeFocus_ = Gtk::EventControllerFocus::create();
            // The keyboard going to a row of the tray stays the tray's: what is typed still
            // reaches the snooze text.
            snoozeFocus_->signal_leave().connect([this] {
                if (!keyboardToRow_) model_->trays.snoozeFieldLostKeyboard();
            });
            snoozeField_.add_controller(snoozeFocus_);
            footerKey(snoozeFooter_, Words::returnKey);
            footerText(snoozeFooter_, Words::snooze);
            footerGap(snoozeFooter_);
            footerKey(snoozeFooter_, Words::escapeKey);
            styleFooter(snoozeFooter_);
            snoozeFooter_.set_margin_top(4);
            column_->append(snoozeFooter_);
            break;
        }
        case Kind::space: {
            styleHeaderLine(heading_);
            header_.append(heading_);

            auto symbol = std::make_unique<SymbolView>(Symbol{Icon::label}, kTriageNameSymbolSize, false);
            symbol->set_size_request(static_cast<int>(kTriageNameSymbolSize), static_cast<int>(kTriageNameSymbolSize));
            symbol->set_valign(Gtk::Align::CENTER);
            symbol->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
            hideFromAssistiveTechnology(*symbol);
            nameSymbol_ = std::move(symbol);
            styleField(nameField_, Words::nameField, Words::namePlaceholder);
            nameParts_.set_margin_start(kTriageHeaderPadding);
            nameParts_.set_margin_end(kTriageHeaderPadding);
            nameParts_.append(*nameSymbol_);
            nameParts_.append(nameField_);
            nameWell_ = std::make_unique<TextWell>(nameParts_, kTriageRowRadius);
            nameWell_->set_size_request(kTriageNameRowWidth, static_cast<int>(Layout::trayRowHeight));
            nameWell_->set_halign(Gtk::Align::START);
            header_.append(*nameWell_);
            header_.append(hint_);
            nameField_.signal_changed().connect([this] {
                if (!filling_) model_->triageModel.newSpaceName.set(nameField_.get_text());
            });
            footerKey(namingFooter_, Words::returnKey);
            footerText(namingFooter_, Words::makeAndAdd);
            footerGap(namingFooter_);
            footerKey(namingFooter_, Words::escapeKey);
            footerText(namingFooter_, Words::back);
            styleFooter(namingFooter_);
            header_.append(namingFooter_);

            const std::weak_ptr<InboxModel> weak = model_;
            senderSwitch_ = std::make_unique<AlwaysToggleRow>(Words::sender, "", "F", false, kTriageRowRadius, [weak] {
                if (const auto held = weak.lock()) held->triageModel.toggleAlwaysForSender();
            });
            domainSwitch_ = std::make_unique<AlwaysToggleRow>(Words::domain, "", "D", false, kTriageRowRadius, [weak] {
                if (const auto held = weak.lock()) held->triageModel.toggleAlwaysForDomain();
            });
            header_.append(*senderSwitch_);
            header_.append(*domainSwitch_);
            break;
        }
        case Kind::failure: {
            failureTitle_.set_xalign(0);
            failureTitle_.set_single_line_mode(true);
            applyTextStyle(failureTitle_, TextStyle::rowSender);
            failureTitle_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
            failureDetail_.set_xalign(0);
            failureDetail_.set_wrap(true);
            failureDetail_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
            applyTextStyle(failureDetail_, TextStyle::metadata);
            failureDetail_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
            failureColumn_.append(failureTitle_);
            failureColumn_.append(failureDetail_);
            failureCapped_.setChild(&failureColumn_);
            failureCapped_.set_size_request(264, -1);
            failureCapped_.set_halign(Gtk::Align::START);
            failureCapped_.set_margin_start(kTriageHeaderPadding);
            failureCapped_.set_margin_end(kTriageHeaderPadding);
            failureCapped_.set_margin_top(8);
            failureCapped_.set_margin_bottom(8);
            header_.append(failureCapped_);
            break;
        }
        case Kind::other: break;
    }

    // Everything the tray shows: its rows follow the list, the spaces, the targets and the clock's
    // reading of the typed time; the rest follows the tray's own fields.
    const auto again = [this] { refresh(); };
    subscriptions_.push_back(model_->trays.trayHighlight.subscribe(again));
    subscriptions_.push_back(model_->trays.snoozeText.subscribe(again));
    subscriptions_.push_back(model_->trays.trayKeyboardMoves.subscribe([this] { keyboardToHighlight(); }));
    subscriptions_.push_back(model_->triageModel.newSpaceName.subscribe(again));
    subscriptions_.push_back(model_->triageModel.newSpaceHint.subscribe(again));
    subscriptions_.push_back(model_->triageModel.alwaysForSender.subscribe(again));
    subscriptions_.push_back(model_->triageModel.alwaysForDomain.subscribe(again));
    subscriptions_.push_back(model_->triageModel.failures.subscribe(again));
    subscriptions_.push_back(model_->sidebar.subscribe(again));
    subscriptions_.push_back(model_->layout.subscribe(again));
    subscriptions_.push_back(model_->selectedRow.subscribe(again));
    subscriptions_.push_back(model_->triageModel.extendedRows.subscribe(again));
    subscriptions_.push_back(model_->openThread.subscribe(again));
    subscriptions_.push_back(model_->triageModel.isNamingSpace.subscribe([this] {
        refresh();
        namingChanged();
    }));
    refresh();
}

TriageTray::~TriageTray() {
    subscriptions_.clear();
    emptyBox(rowsBox_);
    emptyBox(header_);
    emptyBox(snoozeFooter_);
    emptyBox(namingFooter_);
    footerParts_.clear();
    emptyBox(nameParts_);
    emptyBox(failureColumn_);
    failureCapped_.setChild(nullptr);
    if (snoozeWell_) snoozeWell_->setChild(nullptr);
    if (nameWell_) nameWell_->setChild(nullptr);
    emptyBox(*column_);
    setChild(nullptr);
}

Gtk::Widget& TriageTray::nameRow() noexcept { return nameWell_ ? static_cast<Gtk::Widget&>(*nameWell_) : nameParts_; }

bool TriageTray::grab_focus_vfunc() {
    if (kind_ == Kind::snooze) return snoozeField_.grab_focus();
    if (kind_ == Kind::space && model_->triageModel.isNamingSpace.get()) return nameField_.grab_focus();
    return panel_->grab_focus();
}

void TriageTray::keyboardToHighlight() {
    if (get_root() == nullptr) return;
    for (const auto& row : rows_.rows()) {
        if (!row->isHighlighted()) continue;
        keyboardToRow_ = true;
        row->takeKeyboard();
        keyboardToRow_ = false;
        textAtStep_ = model_->trays.snoozeText.get();
    }
}

bool TriageTray::rowHasKeyboard() const {
    return std::any_of(rows_.rows().begin(), rows_.rows().end(), [](const auto& row) { return row->has_focus(); });
}

void TriageTray::namingChanged() {
    if (kind_ != Kind::space || model_->triageModel.isNamingSpace.get() == shownNaming_) return;
    shownNaming_ = model_->triageModel.isNamingSpace.get();
    if (get_root() == nullptr) return;
    if (shownNaming_) {
        nameField_.grab_focus();
    } else if (focusIsWithin(*panel_)) {
        // The keyboard leaves the hidden field for the panel, which stays the tray's.
        panel_->grab_focus();
    }
}

void TriageTray::refresh() {
    const std::string title = model_->triageModel.trayTitle().value_or("");
    gtk_accessible_update_property(GTK_ACCESSIBLE(panel_->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
    switch (kind_) {
        case Kind::snooze: {
            fillTriageField(snoozeField_, model_->trays.snoozeText.get(), filling_);
            const auto problem = model_->triageModel.snoozeError();
            hint_.set_text(problem.value_or(""));
            hint_.set_visible(problem.has_value());
            break;
        }
        case Kind::space: {
            const bool naming = model_->triageModel.isNamingSpace.get();
            heading_.set_text(title);
            nameWell_->set_visible(naming);
            namingFooter_.set_visible(naming);
            if (naming) fillTriageField(nameField_, model_->triageModel.newSpaceName.get(), filling_);
            const auto& problem = model_->triageModel.newSpaceHint.get();
            hint_.set_text(problem.value_or(""));
            hint_.set_visible(naming && problem.has_value());
            const auto sender = naming ? std::nullopt : model_->triageModel.soleTargetSender();
            const auto domain = naming ? std::nullopt : model_->triageModel.soleTargetDomain();
            senderSwitch_->show(sender.value_or(""), model_->triageModel.alwaysForSender.get());
            senderSwitch_->set_visible(sender.has_value());
            domainSwitch_->show(domain.value_or(""), model_->triageModel.alwaysForDomain.get());
            domainSwitch_->set_visible(domain.has_value());
            break;
        }
        case Kind::failure:
            failureTitle_.set_text(model_->triageModel.failureTitle().value_or(""));
            failureDetail_.set_text(model_->triageModel.failureDetail().value_or(""));
            break;
        case Kind::other: break;
    }
    bool headerShows = false;
    for (Gtk::Widget* child = header_.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        headerShows = headerShows || child->get_visible();
    }
    header_.set_visible(headerShows);
    refreshRows();
}

void TriageTray::refreshRows() {
    // Typed while a row held the keyboard (the model types for the field then), the text takes it
    // back to the field before the rows it changes go, and the keyboard with them.
    if (kind_ == Kind::snooze && model_->trays.snoozeText.get() != textAtStep_ && rowHasKeyboard()) {
        snoozeField_.grab_focus();
        snoozeField_.set_position(-1);
    }
    std::vector<TriageOption> options;
    if (kind_ != Kind::other && !(kind_ == Kind::space && model_->triageModel.isNamingSpace.get())) {
        options = model_->triageModel.triageTrayOptions();
    }
    const int highlight = model_->trays.trayHighlight.get();
    const std::weak_ptr<InboxModel> weak = model_;
    const bool showsReturnHint = kind_ != Kind::space;
    rows_.show(std::move(options), highlight, [weak, showsReturnHint](TriageOption option, int at, bool isHighlighted) {
        return std::make_unique<TriageOptionRow>(
            std::move(option), isHighlighted, showsReturnHint, kTriageRowRadius,
            [weak, at] {
                if (const auto held = weak.lock()) held->triageModel.chooseTriageTrayOption(at);
            },
            [weak, at] {
                if (const auto held = weak.lock()) held->trays.highlightTrayOption(at);
            });
    });
}

std::unique_ptr<Gtk::Widget> makeTriageTray(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (!std::holds_alternative<InboxTray::Snooze>(tray.value) && !std::holds_alternative<InboxTray::Space>(tray.value) &&
        !std::holds_alternative<InboxTray::Failure>(tray.value)) {
        return nullptr;
    }
    return std::make_unique<TriageTray>(model, tray);
}

}  // namespace velmo
