#include "app/trays/filter_chips.hpp"

#include <gtk/gtk.h>
#include <gtkmm/label.h>

#include <optional>
#include <utility>

#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_triggers.hpp"
#include "ui/inbox/inbox_search.hpp"

namespace velmo {

namespace {

// The row's own measures: padding above and below, and room after the last chip so that it can be
// scrolled clear of the edge.
constexpr int kFilterRowPadding = 4;
constexpr int kFilterRowTrailingRoom = 24;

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

FilterChips::FilterChips(std::shared_ptr<InboxSearch> search, ShowAllAccounts showAllAccounts)
    : Glib::ObjectBase("VelmoFilterChips"),
      search_(std::move(search)),
      showAllAccounts_(std::move(showAllAccounts)),
      faces_(search_->derive<std::vector<FilterChip>>([search = search_.get()] {
          FilterChipInputs inputs;
          inputs.isSearching = search->session.get().has_value();
          inputs.isSearchNarrowed =
              isSearchNarrowed(inputs.isSearching, search->searchScope(), search->query().accountID.has_value());
          inputs.currentAccount = search->queryAccount();
          inputs.activeFilters = search->activeFilters();
          return filterChips(inputs);
      })) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(row_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Filters", -1);
    row_.set_valign(Gtk::Align::CENTER);
    row_.set_margin_top(kFilterRowPadding);
    row_.set_margin_bottom(kFilterRowPadding);
    row_.set_margin_end(kFilterRowTrailingRoom);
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
    setChild(&scroller_);
    facesChange_ = faces_.subscribe([this] { refresh(); });
    refresh();
}

FilterChips::~FilterChips() {
    facesChange_.cancel();
    setChild(nullptr);
}

StyledButton& FilterChips::chip(FilterChipKind kind) noexcept {
    return chips_[static_cast<std::size_t>(kind)]->button;
}

void FilterChips::refresh() {
    std::array<const FilterChip*, 5> shown{};
    const auto& chips = faces_.get();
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
    withoutAnimation([&] {
        switch (action) {
            case FilterChipAction::nothing: break;
            case FilterChipAction::showAllAccounts:
                if (showAllAccounts_) showAllAccounts_();
                break;
            case FilterChipAction::widenSearchToAllMail: search_->setSearchScope(SearchScope::allMail()); break;
            case FilterChipAction::toggleUnreadOnly: search_->toggleUnreadOnly(); break;
            case FilterChipAction::toggleNeedsReply: search_->toggleNeedsReply(); break;
            case FilterChipAction::toggleHasAttachment: search_->toggleHasAttachment(); break;
            case FilterChipAction::toggleFromFilter: search_->toggleFromFilter(); break;
        }
    });
    // A click that leaves the chips as they were (the From chip opening its tray) announces
    // nothing, and its button is pressed back to the face's state here.
    refresh();
}

}  // namespace velmo
