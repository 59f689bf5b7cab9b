/*
 * Shows the search's chip as a styled button and follows it through one derived value. A change of
 * that value runs refresh(), which compares it with the chip last shown and then updates the
 * title, key cap, button style and accessible state in place. A click goes to the search, and its
 * new answer comes back through the same subscription.
 */
#include "app/search/search_scope_chip_view.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"

namespace velmo {

// The derivation captures a bare pointer. As search_ is declared before chip_, it is set first and
// released last, so the pointer outlives the derived value.
SearchScopeChipView::SearchScopeChipView(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoSearchScopeChipView"),
      search_(std::move(search)),
      chip_(search_->derive<std::optional<SearchScopeChip>>([search = search_.get()] { return search->searchScopeChip(); })) {
    title_.set_single_line_mode(true);
    label_.append(title_);
    label_.set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<StyledButton>(ChipButtonStyle{false}, label_);
    // The keyboard stays in the field or the results.
    button_->button().set_focus_on_click(false);
    button_->signalClicked().connect([this] {
        // The search asks again what the chip offers, so a click after the place went does nothing.
        withoutAnimation([&] { search_->toggleSearchScopeChip(); });
    });
    setChild(button_.get());
    chipChange_ = chip_.subscribe([this] { refresh(); });
    refresh();
}

SearchScopeChipView::~SearchScopeChipView() {
    // Cancelled first, so no refresh() can reach the widgets being taken down.
    chipChange_.cancel();
    setChild(nullptr);
    button_.reset();
}

void SearchScopeChipView::refresh() {
    const std::optional<SearchScopeChip>& chip = chip_.get();
    set_visible(chip.has_value());
    if (chip == shown_) return;
    shown_ = chip;
    if (!chip) return;
    title_.set_text(chip->title);
    // A cap is replaced only when its key differs: from Ctrl+0 to Ctrl+2 the old one goes here and
    // the next block appends another.
    if (key_ && (!chip->key || key_->key() != *chip->key)) {
        label_.remove(*key_);
        key_.reset();
    }
    if (chip->key && !key_) {
        key_ = std::make_unique<KeyHint>(*chip->key, KeyHint::Style::plain);
        key_->set_valign(Gtk::Align::CENTER);
        label_.append(*key_);
    }
    button_->setStyle(ChipButtonStyle{chip->isOn});
    auto* accessible = GTK_ACCESSIBLE(button_->button().gobj());
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, chip->title.c_str(),
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, chip->hint.c_str(), -1);
    if (chip->isOn) {
        gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, TRUE, -1);
    } else {
        // Off clears the state instead of setting it to FALSE.
        gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED);
    }
}

}  // namespace velmo
