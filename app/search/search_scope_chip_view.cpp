#include "app/search/search_scope_chip_view.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {

SearchScopeChipView::SearchScopeChipView(std::shared_ptr<InboxModel> model)
    : Glib::ObjectBase("VelmoSearchScopeChipView"), model_(std::move(model)) {
    title_.set_single_line_mode(true);
    label_.append(title_);
    label_.set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<StyledButton>(ChipButtonStyle{false}, label_);
    // The keyboard stays in the field or the results.
    button_->button().set_focus_on_click(false);
    button_->signalClicked().connect([this] {
        // The model asks again what the chip offers, so a click after the place went does nothing.
        if (model_) withoutAnimation([&] { model_->search.toggleSearchScopeChip(); });
    });
    setChild(button_.get());
    if (model_) subscriptions_ = model_->observeSearch([this] { refresh(); });
    refresh();
}

SearchScopeChipView::~SearchScopeChipView() {
    subscriptions_.clear();
    setChild(nullptr);
    button_.reset();
}

void SearchScopeChipView::refresh() {
    std::optional<SearchScopeChip> chip;
    if (model_) chip = model_->search.searchScopeChip();
    set_visible(chip.has_value());
    if (chip == shown_) return;
    shown_ = chip;
    if (!chip) return;
    title_.set_text(chip->title);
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
        gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED);
    }
}

}  // namespace velmo
