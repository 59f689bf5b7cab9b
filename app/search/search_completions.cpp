/*
 * Shows the search's suggestions as a sideways strip of buttons and puts the one clicked into the
 * search. A derived value computes the suggestions from the model; its subscription calls
 * refresh(), which replaces all buttons when the list differs from shown_ and otherwise leaves
 * them alone. shown_ and buttons_ run in parallel, so an index means the same suggestion in both.
 * A click hands its completion to the model, and the buttons that follow from it come through the
 * derived value again.
 */
#include "app/search/search_completions.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/search/detail/search_row_face.hpp"
#include "app/trays/tray_choice.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_row_look.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

constexpr int kCompletionInset = 8;
// Centred in the strip's height of 28, a button of 24 leaves 2 above and 2 below.
constexpr int kCompletionHeight = 24;
constexpr int kCompletionsTrailingRoom = 24;

void styleCompletionText(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.set_single_line_mode(true);
    // Never cut or squeezed: the strip scrolls instead.
    label.set_ellipsize(Pango::EllipsizeMode::NONE);
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

// One suggestion's button: its title, its detail in the tertiary colour and, on the first, the
// "Tab" cap, over the ground of its state.
struct SearchCompletions::Suggestion {
    Suggestion(const SearchCompletion& completion, bool first) {
        title.set_text(completion.title);
        styleCompletionText(title);
        row.append(title);
        if (completion.detail) {
            detailText = std::make_unique<Gtk::Label>(*completion.detail);
            styleCompletionText(*detailText);
            detailText->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
            row.append(*detailText);
        }
        if (first) {
            key = std::make_unique<KeyHint>(std::string(SearchWording::tabKey), KeyHint::Style::plain);
            key->set_valign(Gtk::Align::CENTER);
            row.append(*key);
        }
        row.set_margin_start(kCompletionInset);
        row.set_margin_end(kCompletionInset);
        row.set_valign(Gtk::Align::CENTER);
        // The face gets the title as its text to colour; the detail is not passed and keeps its
        // tertiary colour.
        face = std::make_unique<detail::SearchRowFace>(row, title, SearchRowLook::completionRadius);
        face->set_size_request(-1, kCompletionHeight);
        button = std::make_unique<StyledButton>(
            BareButtonStyle{.radius = std::nullopt, .press = PressSize::small, .width = 0}, *face);
        button->set_valign(Gtk::Align::CENTER);
        const std::string spoken = completion.detail ? completion.title + ", " + *completion.detail : completion.title;
        gtk_accessible_update_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       spoken.c_str(), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Completes the search",
                                       -1);
    }

    // The face refers to the row and the title, so it is declared after them and destroyed before
    // them.
    Gtk::Box row{Gtk::Orientation::HORIZONTAL, 4};
    Gtk::Label title;
    std::unique_ptr<Gtk::Label> detailText;
    std::unique_ptr<KeyHint> key;
    std::unique_ptr<detail::SearchRowFace> face;
    std::unique_ptr<StyledButton> button;
};

// The search must not be null, as it is used at once. suggestions_ is declared after search_, so
// the pointer is already in the member when derive() runs, and the derived value is destroyed
// before the search is let go.
SearchCompletions::SearchCompletions(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoSearchCompletions"),
      search_(std::move(search)),
      suggestions_(search_->derive<std::vector<SearchCompletion>>(
          [search = search_.get()] { return search->searchSuggestions(); })) {
    strip_.set_valign(Gtk::Align::CENTER);
    strip_.set_margin_end(kCompletionsTrailingRoom);
    scroller_.set_size_request(-1, static_cast<int>(height));
    gtk_accessible_update_property(GTK_ACCESSIBLE(strip_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Suggestions", -1);
    set_hexpand(true);
    setChild(&scroller_);
    suggestionsChange_ = suggestions_.subscribe([this] { refresh(); });
    refresh();
}

SearchCompletions::~SearchCompletions() {
    // Cancelled first, so that no change can rebuild the strip while it is taken apart.
    suggestionsChange_.cancel();
    for (auto& suggestion : buttons_) strip_.remove(*suggestion->button);
    buttons_.clear();
    leaving_.clear();
    setChild(nullptr);
}

StyledButton& SearchCompletions::button(std::size_t index) noexcept { return *buttons_[index]->button; }

const KeyHint* SearchCompletions::keyHint(std::size_t index) const noexcept { return buttons_[index]->key.get(); }

void SearchCompletions::refresh() {
    const std::vector<SearchCompletion>& suggestions = suggestions_.get();
    // Equal lists keep their buttons; a first call without suggestions ends here too, as shown_
    // starts empty.
    if (suggestions == shown_) return;
    for (auto& suggestion : buttons_) {
        strip_.remove(*suggestion->button);
        leaving_.release(std::move(suggestion));
    }
    buttons_.clear();
    shown_ = suggestions;
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        auto suggestion = std::make_unique<Suggestion>(shown_[index], index == 0);
        // The choice holds a copy of its completion, because the next change overwrites shown_.
        makeTrayChoice(*suggestion->button, *suggestion->button, SearchRowLook::completionRadius,
                       [this, completion = shown_[index]] {
                           withoutAnimation([&] { search_->acceptSearchSuggestion(completion); });
                       },
                       {});
        strip_.append(*suggestion->button);
        buttons_.push_back(std::move(suggestion));
    }
}

}  // namespace velmo
