#include "app/trays/filter_chips.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <optional>
#include <utility>

#include "app/design/flow_layout.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

namespace {

// The row's own measures: padding above and below, the gaps between chips and between lines.
constexpr int kFilterRowPadding = 4;
constexpr double kFilterRowChipGap = 8;
constexpr double kFilterRowLineGap = 4;

constexpr std::array<FilterChipKind, 5> kFilterChipKinds = {FilterChipKind::account, FilterChipKind::unread,
                                                           FilterChipKind::needsReply, FilterChipKind::attachment,
                                                           FilterChipKind::sender};

void setAccessibleText(Gtk::Widget& widget, GtkAccessibleProperty property, const std::optional<std::string>& text) {
    if (text) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), property, text->c_str(), -1);
    } else {
        gtk_accessible_reset_property(GTK_ACCESSIBLE(widget.gobj()), property);
    }
}

}  // namespace

struct FilterChips::Chip {
    Gtk::Label label;
    StyledButton button{ChipButtonStyle{false}, label, StyledButton::Kind::toggle};
    FilterChipAction action = FilterChipAction::nothing;
    // What the chip shows now: the sidebar changes with every triage step, the chips seldom, and
    // setting a chip again costs a restyle and an accessibility update for nothing.
    std::optional<FilterChip> shown;
};

FilterChips::FilterChips(std::shared_ptr<InboxModel> model, SetSearchScope setSearchScope)
    : Glib::ObjectBase("VelmoFilterChips"), model_(std::move(model)), setSearchScope_(std::move(setSearchScope)) {
    // The chips wrap onto a second line where the column is too narrow for them: a row that
    // scrolled sideways without scroll bars cut the last chips at the column's edge, and a
    // pointer without a sideways wheel could not reach them.
    row_.set_layout_manager(FlowLayout::create(kFilterRowChipGap, kFilterRowLineGap));
    row_.set_hexpand(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(row_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Filters", -1);
    row_.set_valign(Gtk::Align::CENTER);
    row_.set_margin_top(kFilterRowPadding);
    row_.set_margin_bottom(kFilterRowPadding);
    row_.append(leading_);
    for (std::size_t index = 0; index < chips_.size(); ++index) {
        auto chip = std::make_unique<Chip>();
        chip->label.set_single_line_mode(true);
        // A chip leaves the keyboard where it was, in the list.
        chip->button.button().set_focus_on_click(false);
        chip->button.signalClicked().connect([this, chip = chip.get()] { perform(chip->action); });
        row_.append(chip->button);
        chips_[index] = std::move(chip);
    }
    trayTrigger(chip(FilterChipKind::sender), InboxTray{InboxTray::From{}});
    setChild(&row_);
    if (model_) subscriptions_ = model_->observeSearch([this] { refresh(); });
    refresh();
}

FilterChips::~FilterChips() {
    subscriptions_.clear();
    setChild(nullptr);
}

StyledButton& FilterChips::chip(FilterChipKind kind) noexcept {
    return chips_[static_cast<std::size_t>(kind)]->button;
}

void FilterChips::refresh() {
    FilterChipInputs inputs;
    if (model_) {
        inputs.isSearching = model_->isSearching();
        inputs.isSearchNarrowed =
            isSearchNarrowed(inputs.isSearching, model_->search.searchScope(), model_->query->accountID.has_value());
        inputs.currentAccount = model_->currentAccount();
        inputs.activeFilters = model_->search.activeFilters();
    }
    std::array<const FilterChip*, 5> shown{};
    const auto chips = filterChips(inputs);
    for (const auto& shownChip : chips) shown[static_cast<std::size_t>(shownChip.kind)] = &shownChip;
    for (const auto kind : kFilterChipKinds) {
        auto& chip = *chips_[static_cast<std::size_t>(kind)];
        const FilterChip* face = shown[static_cast<std::size_t>(kind)];
        chip.button.set_visible(face != nullptr);
        if (face == nullptr) {
            chip.shown.reset();
            continue;
        }
        // A click toggles the button itself, so its state is put back even when the face is the same.
        chip.button.setToggled(face->isOn);
        if (chip.shown == *face) continue;
        chip.shown = *face;
        chip.action = face->action;
        chip.label.set_text(face->title);
        chip.button.setStyle(ChipButtonStyle{face->isOn});
        chip.button.set_tooltip_text(face->tooltip.value_or(""));
        chip.button.set_has_tooltip(face->tooltip.has_value());
        auto& button = chip.button.button();
        setAccessibleText(button, GTK_ACCESSIBLE_PROPERTY_LABEL, face->accessibleLabel.value_or(face->title));
        setAccessibleText(button, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, face->accessibleHint);
    }
}

void FilterChips::perform(FilterChipAction action) {
    if (!model_) return;
    withoutAnimation([&] {
        switch (action) {
            case FilterChipAction::nothing: break;
            case FilterChipAction::showAllAccounts: model_->showPlace(Place::all()); break;
            case FilterChipAction::widenSearchToAllMail:
                if (setSearchScope_) setSearchScope_(SearchScope::allMail());
                break;
            case FilterChipAction::toggleUnreadOnly: model_->search.toggleUnreadOnly(); break;
            case FilterChipAction::toggleNeedsReply: model_->search.toggleNeedsReply(); break;
            case FilterChipAction::toggleHasAttachment: model_->search.toggleHasAttachment(); break;
            case FilterChipAction::toggleFromFilter: model_->search.toggleFromFilter(); break;
        }
    });
}

}  // namespace velmo
