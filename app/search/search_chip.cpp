/*
 * Shows a chip that opens the search and hides while a session exists. The click just calls
 * openSearch(); the chip's visibility changes when the session's observer runs, so a search opened
 * or closed elsewhere is followed in the same way.
 */
#include "app/search/search_chip.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/commands/search_keys_hint.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {

SearchChip::SearchChip(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoSearchChip"), search_(std::move(search)) {
    title_.set_text(std::string(SearchWording::opened));
    title_.set_single_line_mode(true);
    label_.append(title_);
    key_ = std::make_unique<KeyHint>(SearchKeysHint::search(), KeyHint::Style::plain);
    key_->set_valign(Gtk::Align::CENTER);
    label_.append(*key_);
    label_.set_valign(Gtk::Align::CENTER);
    button_ = std::make_unique<StyledButton>(ChipButtonStyle{false}, label_);
    // The keyboard stays where it was until the search takes it into its field.
    button_->button().set_focus_on_click(false);
    auto* accessible = GTK_ACCESSIBLE(button_->button().gobj());
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, "Search",
                                   GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Searches your mail", -1);
    button_->signalClicked().connect([this] {
        if (search_) withoutAnimation([&] { search_->openSearch(); });
    });
    setChild(button_.get());
    // Without a search the chip stays visible and a click does nothing.
    if (search_) {
        const auto follow = [this] { set_visible(!search_->session.get().has_value()); };
        subscriptions_.push_back(search_->session.subscribe(follow));
        // Sets the visibility at once, for a search that is already open.
        follow();
    }
}

SearchChip::~SearchChip() {
    // The observer goes first; then the child is let go before the button it points to is
    // destroyed.
    subscriptions_.clear();
    setChild(nullptr);
    button_.reset();
}

}  // namespace velmo
