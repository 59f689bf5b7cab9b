/*
 * Shows an empty search result from one derived value that pairs the texts with the offers. Each
 * change of that value runs refresh(), which compares the texts with the ones last shown, and then
 * showOffers(), which does the same for the offers, so an unchanged half keeps its widgets. The
 * row of offers is not edited in place: a different list replaces it whole, and the old row is
 * handed to leaving_ instead of being destroyed on the spot.
 */
#include "app/search/search_empty_state.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_search.hpp"

namespace velmo {
namespace {

constexpr int kSearchEmptyPadding = 32;

// A label set up here is hidden from assistive technology, so its text is heard only through the
// label property that refresh() sets on texts_.
void centredSearchEmptyLine(Gtk::Label& label, const TextStyle& style, ColorToken colour) {
    applyTextStyle(label, style);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
    label.set_wrap(true);
    label.set_justify(Gtk::Justification::CENTER);
    label.set_halign(Gtk::Align::CENTER);
    // The inner stack speaks for both lines.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

// An offer's title and key cap, which its button draws.
struct SearchEmptyState::OfferLabel {
    explicit OfferLabel(const SearchOffer& offer) : key(offer.key, KeyHint::Style::chip) {
        title.set_text(offer.title);
        title.set_single_line_mode(true);
        key.set_valign(Gtk::Align::CENTER);
        row.append(title);
        row.append(key);
    }
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Label title;
    KeyHint key;
};

// The offers' buttons in a row; the labels outlive the buttons that draw them.
struct SearchEmptyState::OfferRow {
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 8};
    std::vector<std::unique_ptr<OfferLabel>> labels;
    // Declared after the labels because members are destroyed in reverse order; swapped, a label's
    // row would be freed while its button still draws it.
    std::vector<std::unique_ptr<StyledButton>> buttons;
};

// search_ is declared before look_, so it is already set when the derivation takes its raw
// pointer, and it is destroyed after look_.
SearchEmptyState::SearchEmptyState(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoSearchEmptyState"),
      search_(std::move(search)),
      look_(search_->derive<Look>([search = search_.get()] {
          if (!search->session.get()) return Look{};
          return Look{search->searchEmptyMessage(), search->searchOffers()};
      })) {
    centredSearchEmptyLine(title_, TextStyle::display, ColorToken::textPrimary);
    texts_.append(title_);
    texts_.set_halign(Gtk::Align::CENTER);
    outer_.append(texts_);
    outer_.set_halign(Gtk::Align::CENTER);
    outer_.set_valign(Gtk::Align::CENTER);
    for (const auto side : {&Gtk::Widget::set_margin_start, &Gtk::Widget::set_margin_end,
                            &Gtk::Widget::set_margin_top, &Gtk::Widget::set_margin_bottom}) {
        (outer_.*side)(kSearchEmptyPadding);
    }
    set_hexpand(true);
    set_vexpand(true);
    setChild(&outer_);
    lookChange_ = look_.subscribe([this] { refresh(); });
    refresh();
}

SearchEmptyState::~SearchEmptyState() {
    // Cancelled first, so that no change can run refresh() on widgets that are being taken down.
    lookChange_.cancel();
    if (offerRow_) outer_.remove(offerRow_->row);
    offerRow_.reset();
    leaving_.clear();
    // outer_ is a member, so it is detached here, before the members are destroyed.
    setChild(nullptr);
}

Gtk::Box* SearchEmptyState::offerRow() noexcept { return offerRow_ ? &offerRow_->row : nullptr; }

// Needs a shown row and an index below offers().size(); neither is checked here.
StyledButton& SearchEmptyState::offerButton(std::size_t index) noexcept { return *offerRow_->buttons[index]; }

void SearchEmptyState::refresh() {
    const Look& look = look_.get();
    // When the session ends, the buttons go but the title, the detail and shownTexts_ stay, so a
    // later search with the same texts finds them in place.
    if (!look.texts) {
        showOffers({});
        return;
    }
    const ListEmptyTexts& texts = *look.texts;
    // An empty shownTexts_ differs from any texts, so the first ones are always written.
    if (texts != shownTexts_) {
        title_.set_text(texts.title);
        // The detail label exists only while there is a detail. From one detail to another the
        // label is kept and only its text changes.
        if (texts.detail && !detail_) {
            detail_ = std::make_unique<Gtk::Label>();
            centredSearchEmptyLine(*detail_, TextStyle::rowSubject, ColorToken::textSecondary);
            texts_.append(*detail_);
        } else if (!texts.detail && detail_) {
            texts_.remove(*detail_);
            detail_.reset();
        }
        if (detail_) detail_->set_text(*texts.detail);
        // For the title "Nothing found." and the detail "Looked in Home." this gives "Nothing
        // found. Looked in Home."
        const std::string heard = texts.detail ? texts.title + " " + *texts.detail : texts.title;
        gtk_accessible_update_property(GTK_ACCESSIBLE(texts_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, heard.c_str(), -1);
        shownTexts_ = texts;
    }
    showOffers(look.offers);
}

void SearchEmptyState::showOffers(std::vector<SearchOffer> offers) {
    if (offers == offers_) return;
    if (offerRow_) {
        outer_.remove(offerRow_->row);
        leaving_.release(std::move(offerRow_));
    }
    offers_ = std::move(offers);
    if (offers_.empty()) return;
    offerRow_ = std::make_unique<OfferRow>();
    offerRow_->row.set_halign(Gtk::Align::CENTER);
    for (const auto& offer : offers_) {
        // The button takes a reference to the label's row. Moving the unique_ptr into the vector
        // later does not move the label itself, so that reference stays good.
        auto label = std::make_unique<OfferLabel>(offer);
        auto button = std::make_unique<StyledButton>(ContentButtonStyle{true}, label->row);
        // A click leaves the keyboard focus where it was.
        button->button().set_focus_on_click(false);
        if (offer.kind == SearchOffer::Kind::provider) {
            // Asking Gmail is the search's command, which its key runs too.
            button->button().set_action_name(commandActionName(ShortcutAction::searchProvider));
        } else {
            // The kind is copied because `offer` refers into offers_, which the next showOffers()
            // replaces while this button may still exist.
            button->signalClicked().connect([this, kind = offer.kind] {
                // The search checks again: widening a search that is not narrowed does nothing.
                withoutAnimation([&] { search_->performSearchOffer(kind); });
            });
        }
        offerRow_->row.append(*button);
        offerRow_->labels.push_back(std::move(label));
        offerRow_->buttons.push_back(std::move(button));
    }
    outer_.append(offerRow_->row);
}

}  // namespace velmo
