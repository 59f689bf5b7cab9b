#include "app/trays/tray_content.hpp"

#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "app/design/key_hint.hpp"
#include "app/design/subtle_scroller.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/detail/tray_rows.hpp"
#include "app/trays/icon_picker_grid.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_option_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/trays/account_keys.hpp"
#include "ui/trays/chooser_tray.hpp"

namespace velmo {
namespace {

constexpr double kChooserRowRadius = 18;
constexpr const char* kChooserEscapeCap = "Esc";

TrayContent::Kind kindOf(const InboxTray& tray) {
    if (std::holds_alternative<InboxTray::SpaceIcon>(tray.value)) return TrayContent::Kind::icon;
    if (std::holds_alternative<InboxTray::From>(tray.value)) return TrayContent::Kind::sender;
    if (std::holds_alternative<InboxTray::Accounts>(tray.value)) return TrayContent::Kind::account;
    return TrayContent::Kind::other;
}

std::string chooserTitle(TrayContent::Kind kind, const InboxModel& model) {
    switch (kind) {
        case TrayContent::Kind::icon: return "Choose an icon";
        case TrayContent::Kind::sender: return "Filter by sender";
        case TrayContent::Kind::account: return "Switch account";
        case TrayContent::Kind::other: break;
    }
    return model.triageModel.trayTitle().value_or("");
}

std::optional<double> chooserWidth(TrayContent::Kind kind) {
    if (kind == TrayContent::Kind::account) return TrayContent::accountsWidth;
    return std::nullopt;
}

// A 12-point secondary line of one line: the empty lists' notes and the footer's words.
void styleChooserNote(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label.set_single_line_mode(true);
    label.set_xalign(0);
}

struct FieldWords {
    const char* prompt;
    const char* label;
};

FieldWords fieldWordsOf(TrayContent::Kind kind) {
    switch (kind) {
        case TrayContent::Kind::icon: return {"Search icons", "Icon name"};
        case TrayContent::Kind::sender: return {"Name or address", "Sender"};
        default: return {"Name or address", "Account"};
    }
}

}  // namespace

// The most derived class names the toolkit type (a virtual base), which takes the panel's dialog role.
TrayContent::TrayContent(std::shared_ptr<InboxModel> model, InboxTray tray)
    : Glib::ObjectBase("VelmoTrayContent"),
      TrayPanel(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4), chooserTitle(kindOf(tray), *model),
                chooserWidth(kindOf(tray))),
      model_(std::move(model)),
      tray_(std::move(tray)),
      kind_(kindOf(tray_)),
      numbers_(NumberFormatter::integer(model_->locale)) {
    // The host moves the keyboard into the first field instead of the panel.
    set_focusable(false);
    column().set_halign(Gtk::Align::FILL);
    if (kind_ == Kind::other) return;

    switch (kind_) {
        case Kind::icon: search_ = &model_->trays.iconSearch; break;
        case Kind::sender: search_ = &model_->trays.senderSearch; break;
        default: search_ = &model_->trays.accountSearch; break;
    }
    const FieldWords words = fieldWordsOf(kind_);
    field_.set_placeholder_text(words.prompt);
    gtk_accessible_update_property(GTK_ACCESSIBLE(field_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, words.label, -1);
    plainWellEntry(field_);
    field_.set_margin_start(12);
    field_.set_margin_end(12);
    field_.set_valign(Gtk::Align::CENTER);
    field_.set_hexpand(true);
    field_.set_text(search_->get());
    field_.signal_changed().connect([this] { textChanged(); });
    well_ = std::make_unique<TextWell>(field_, fieldRadius);
    well_->set_size_request(-1, static_cast<int>(ChooserTray::rowHeight));
    column().append(*well_);
    subscriptions_.push_back(search_->subscribe([this] {
        // Keys typed while the field had no keyboard reach the model first.
        if (std::string(field_.get_text()) != search_->get()) {
            writingField_ = true;
            field_.set_text(search_->get());
            field_.set_position(-1);
            writingField_ = false;
        }
    }));

    if (kind_ == Kind::icon) {
        grid_ = std::make_unique<IconPickerGrid>(model_);
        column().append(*grid_);
        return;
    }

    styleChooserNote(empty_);
    empty_.set_text(kind_ == Kind::sender ? "No sender found." : "No account with that name.");
    empty_.set_margin_start(12);
    empty_.set_margin_end(12);
    empty_.set_size_request(-1, static_cast<int>(ChooserTray::rowHeight));
    column().append(empty_);

    rowsBox_ = GTK_WIDGET(g_object_ref_sink(g_object_new(
        GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_VERTICAL, "spacing", static_cast<int>(ChooserTray::rowSpacing),
        "accessible-role", kind_ == Kind::account ? GTK_ACCESSIBLE_ROLE_LIST : GTK_ACCESSIBLE_ROLE_GROUP, nullptr)));
    if (kind_ == Kind::account) {
        buildAccountList();
        buildAccountFooter();
    } else {
        gtk_box_append(GTK_BOX(column().gobj()), rowsBox_);
    }

    const auto changed = [this] { refreshRows(); };
    subscriptions_.push_back(model_->trays.senderSuggestions.subscribe(changed));
    subscriptions_.push_back(model_->sidebar.subscribe(changed));
    subscriptions_.push_back(model_->query.subscribe(changed));
    subscriptions_.push_back(search_->subscribe(changed));
    subscriptions_.push_back(model_->trays.trayHighlight.subscribe([this] {
        refreshRows();
        scrollToHighlight();
    }));
    refreshRows();
}

TrayContent::~TrayContent() {
    subscriptions_.clear();
    if (rowsBox_ != nullptr) {
        for (auto& row : rows_) gtk_box_remove(GTK_BOX(rowsBox_), GTK_WIDGET(row->gobj()));
        rows_.clear();
        if (scroller_) {
            scroller_->unset_child();
        } else {
            gtk_box_remove(GTK_BOX(column().gobj()), rowsBox_);
        }
    }
    if (footer_) {
        while (Gtk::Widget* child = footer_->get_first_child()) footer_->remove(*child);
    }
    while (Gtk::Widget* child = column().get_first_child()) column().remove(*child);
    if (rowsBox_ != nullptr) g_object_unref(rowsBox_);
}

Gtk::Box& TrayContent::column() { return static_cast<Gtk::Box&>(content()); }

void TrayContent::buildAccountList() {
    scroller_ = std::make_unique<Gtk::ScrolledWindow>();
    scroller_->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    useSubtleScroller(*scroller_);
    nameScroller(*scroller_, "Accounts to choose from");
    gtk_accessible_update_property(GTK_ACCESSIBLE(rowsBox_), GTK_ACCESSIBLE_PROPERTY_LABEL, "Accounts", -1);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller_->gobj()), rowsBox_);
    column().append(*scroller_);
}

void TrayContent::buildAccountFooter() {
    footer_ = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    const auto cap = [this](const std::string& key) {
        auto made = std::make_unique<KeyHint>(key, KeyHint::Style::chip);
        made->set_valign(Gtk::Align::CENTER);
        footer_->append(*made);
        Gtk::Widget& shown = *made;
        footerParts_.push_back(std::move(made));
        return &shown;
    };
    const auto words = [this](const char* text) {
        auto made = std::make_unique<Gtk::Label>(text);
        styleChooserNote(*made);
        footer_->append(*made);
        footerParts_.push_back(std::move(made));
    };
    cap(AccountKeys::previousAccount());
    cap(AccountKeys::nextAccount());
    words("Step when closed");
    cap(AccountKeys::quickSwitch())->set_margin_start(8);
    words("Last used");
    auto spacer = std::make_unique<Gtk::Box>();
    spacer->set_hexpand(true);
    footer_->append(*spacer);
    footerParts_.push_back(std::move(spacer));
    cap(kChooserEscapeCap);
    footer_->set_margin_start(8);
    footer_->set_margin_end(8);
    footer_->set_margin_top(4);
    footer_->set_size_request(-1, 28 - 4);
    gtk_accessible_update_state(GTK_ACCESSIBLE(footer_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    column().append(*footer_);
}

void TrayContent::setRoomBelow(double room) {
    if (room == roomBelow_) return;
    roomBelow_ = room;
    if (scroller_) refreshRows();
}

void TrayContent::textChanged() {
    if (writingField_ || !search_) return;
    const std::string text = field_.get_text();
    if (text != search_->get()) search_->set(text);
}

void TrayContent::refreshRows() {
    // Once the tray is closed or replaced, the model's rows are another tray's: this view is leaving.
    if (model_->trays.tray.get() != tray_ || rowsBox_ == nullptr) return;
    std::vector<InboxModel::TrayOption> options = model_->trays.trayOptions();
    const int highlight = model_->trays.trayHighlight.get();
    if (options != shown_) {
        for (auto& row : rows_) gtk_box_remove(GTK_BOX(rowsBox_), GTK_WIDGET(row->gobj()));
        rows_.clear();
        std::weak_ptr<InboxModel> weak = model_;
        for (std::size_t index = 0; index < options.size(); ++index) {
            const int at = static_cast<int>(index);
            rows_.push_back(std::make_unique<TrayOptionRow>(
                options[index], at == highlight, kChooserRowRadius, true,
                [weak, at] {
                    if (const auto held = weak.lock()) held->trays.chooseTrayOption(at);
                },
                [weak, at] {
                    if (const auto held = weak.lock()) held->trays.highlightTrayOption(at);
                },
                numbers_));
            gtk_box_append(GTK_BOX(rowsBox_), GTK_WIDGET(rows_.back()->gobj()));
        }
        shown_ = std::move(options);
    }
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        rows_[index]->setHighlighted(static_cast<int>(index) == highlight);
    }
    empty_.set_visible(shown_.empty());
    gtk_widget_set_visible(rowsBox_, !shown_.empty());
    if (scroller_) {
        scroller_->set_visible(!shown_.empty());
        const double height = ChooserTray::accountListHeight(static_cast<int>(shown_.size()), roomBelow_);
        scroller_->set_size_request(-1, static_cast<int>(std::lround(height)));
    }
}

void TrayContent::scrollToHighlight() {
    if (!scroller_) return;
    const int highlight = model_->trays.trayHighlight.get();
    if (highlight < 0 || highlight >= static_cast<int>(rows_.size())) return;
    tray_rows::revealRow(*scroller_, rowsBox_, GTK_WIDGET(rows_[static_cast<std::size_t>(highlight)]->gobj()));
}

std::unique_ptr<Gtk::Widget> makeChooserTrayContent(const std::shared_ptr<InboxModel>& model, const InboxTray& tray) {
    if (kindOf(tray) == TrayContent::Kind::other) return nullptr;
    return std::make_unique<TrayContent>(model, tray);
}

}  // namespace velmo
