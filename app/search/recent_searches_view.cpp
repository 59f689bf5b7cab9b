/*
 * Keeps a column of recent searches in step with the search model. Changes to the list of texts
 * and to the session both end in refresh(), which rebuilds the rows when the texts differ from
 * those last shown and then sets the highlight on whatever rows there are. A click goes the other
 * way: it calls the model, whose change comes back through the subscriptions, so no click handler
 * touches the rows itself. Rows taken out are handed to leavingRows_ instead of being destroyed on
 * the spot, and the destructor drops the subscriptions before it takes the widgets apart.
 */
#include "app/search/recent_searches_view.hpp"

#include <gtk/gtk.h>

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

// The texts line up 32 in from the edge: the header by its own inset, a row by 8 outside its
// button and 24 inside.
constexpr int kRecentTextLeading = 32;
constexpr int kRecentHeaderTrailing = 12;
constexpr int kRecentHeaderHeight = 40;
// The header's own spacing of 6 lies on both sides of the spacer, so the title and "Clear" stay at
// least 6 + 12 + 6 = 24 apart.
constexpr int kRecentHeaderLeastGap = 12;
constexpr int kRecentRowOutside = 8;
constexpr int kRecentRowInside = 24;
constexpr int kRecentRowGap = 12;
constexpr int kRecentRowLeastHeight = 36;
constexpr int kRecentPromptTop = 16;

}  // namespace

// One recent search's button: its text, cut at the end on one line, and the "Enter" cap while the
// highlight is on it, over the ground of its state.
struct RecentSearchesView::Row {
    explicit Row(const std::string& searched) : key(std::string(SearchWording::enterKey), KeyHint::Style::chip) {
        text.set_text(searched);
        applyTextStyle(text, TextStyle::rowSubject);
        text.set_single_line_mode(true);
        text.set_ellipsize(Pango::EllipsizeMode::END);
        text.set_xalign(0);
        text.set_hexpand(true);
        // The button carries the same text as its accessible name, so the label is hidden to keep
        // the search from being read twice.
        gtk_accessible_update_state(GTK_ACCESSIBLE(text.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        // A margin, not box spacing, so it stays while the cap is hidden: a long text then ends 12
        // + 24 + 8 = 44 from the trailing edge.
        text.set_margin_end(kRecentRowGap);
        key.set_valign(Gtk::Align::CENTER);
        // Matches the face, which starts without the highlight; setHighlighted() skips a call that
        // changes nothing and would not correct a cap left visible here.
        key.set_visible(false);
        row.append(text);
        row.append(key);
        row.set_margin_start(kRecentRowInside);
        row.set_margin_end(kRecentRowInside);
        row.set_valign(Gtk::Align::CENTER);
        face = std::make_unique<detail::SearchRowFace>(row, text, SearchRowLook::recentRadius);
        face->set_size_request(-1, kRecentRowLeastHeight);
        button = std::make_unique<StyledButton>(
            BareButtonStyle{.radius = std::nullopt, .press = std::nullopt, .width = 0}, *face);
        button->set_hexpand(true);
        button->set_margin_start(kRecentRowOutside);
        button->set_margin_end(kRecentRowOutside);
        gtk_accessible_update_property(GTK_ACCESSIBLE(button->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       searched.c_str(), -1);
    }

    void setHighlighted(bool highlighted) {
        if (face->isHighlighted() == highlighted) return;
        face->setHighlighted(highlighted);
        key.set_visible(highlighted);
        auto* accessible = GTK_ACCESSIBLE(button->button().gobj());
        if (highlighted) {
            gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, TRUE, -1);
        } else {
            gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED);
        }
    }

    // The face refers to the row and the text, and the button shows the face, so they are declared
    // in that order and destroyed in reverse, the button first.
    Gtk::Box row{Gtk::Orientation::HORIZONTAL};
    Gtk::Label text;
    KeyHint key;
    std::unique_ptr<detail::SearchRowFace> face;
    std::unique_ptr<StyledButton> button;
};

RecentSearchesView::RecentSearchesView(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoRecentSearchesView"), search_(std::move(search)) {
    // GTK does not let an accessible role change once it is set, so the heading role is given at
    // creation.
    headerTitle_ = Glib::wrap(
        GTK_LABEL(g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr)));
    headerTitle_->set_text("Recent");
    applyTextStyle(*headerTitle_, TextStyle::metadata);
    headerTitle_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    headerTitle_->set_valign(Gtk::Align::END);
    header_.append(*headerTitle_);
    headerSpacer_.set_hexpand(true);
    headerSpacer_.set_size_request(kRecentHeaderLeastGap, -1);
    header_.append(headerSpacer_);
    clear_ = std::make_unique<StyledButton>(QuietButtonStyle{}, "Clear");
    clear_->button().set_focus_on_click(false);
    clear_->set_valign(Gtk::Align::END);
    gtk_accessible_update_property(GTK_ACCESSIBLE(clear_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Clear recent searches", -1);
    clear_->signalClicked().connect([this] {
        if (search_) withoutAnimation([&] { search_->clearRecentSearches(); });
    });
    header_.append(*clear_);
    header_.set_margin_start(kRecentTextLeading);
    header_.set_margin_end(kRecentHeaderTrailing);
    header_.set_size_request(-1, kRecentHeaderHeight);
    column_.append(header_);
    column_.append(rowsBox_);

    prompt_.set_text("Type a word, a name or an address.");
    applyTextStyle(prompt_, TextStyle::rowSubject);
    prompt_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    prompt_.set_xalign(0);
    prompt_.set_halign(Gtk::Align::START);
    prompt_.set_margin_top(kRecentPromptTop);
    prompt_.set_margin_start(kRecentTextLeading);
    column_.append(prompt_);

    column_.set_valign(Gtk::Align::START);
    column_.set_halign(Gtk::Align::FILL);
    column_.set_hexpand(true);
    column_.set_vexpand(true);
    gtk_accessible_update_property(GTK_ACCESSIBLE(column_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Recent searches",
                                   -1);
    set_hexpand(true);
    set_vexpand(true);
    setChild(&column_);
    if (search_) {
        const auto refreshing = [this] { refresh(); };
        // Both observers run the same refresh(), which compares before it rebuilds, so a change of
        // the session alone leaves the rows in place.
        subscriptions_.push_back(search_->recentSearches.subscribe(refreshing));
        subscriptions_.push_back(search_->session.subscribe(refreshing));
    }
    // shownTexts_ starts as none, not as an empty list, so even an empty first list counts as a
    // change and rebuild() runs to hide the header.
    refresh();
}

RecentSearchesView::~RecentSearchesView() {
    // First, so that no change of the search can call refresh() on a view half taken apart.
    subscriptions_.clear();
    for (auto& row : rows_) rowsBox_.remove(*row->button);
    rows_.clear();
    leavingRows_.clear();
    setChild(nullptr);
}

// The index is not checked: it must be below rowCount(), here and in the two methods that follow.
StyledButton& RecentSearchesView::rowButton(std::size_t index) noexcept { return *rows_[index]->button; }

bool RecentSearchesView::isRowHighlighted(std::size_t index) const noexcept {
    return rows_[index]->face->isHighlighted();
}

const KeyHint* RecentSearchesView::rowKeyHint(std::size_t index) const noexcept {
    return rows_[index]->key.get_visible() ? &rows_[index]->key : nullptr;
}

void RecentSearchesView::refresh() {
    const std::vector<std::string> texts = search_ ? search_->recentSearches.get() : std::vector<std::string>{};
    if (texts != shownTexts_) rebuild(texts);
    std::optional<int> highlighted;
    if (search_ && search_->session.get()) highlighted = search_->session.get()->recentHighlight;
    highlight(highlighted);
}

void RecentSearchesView::rebuild(const std::vector<std::string>& texts) {
    for (auto& row : rows_) {
        rowsBox_.remove(*row->button);
        leavingRows_.release(std::move(row));
    }
    rows_.clear();
    shownTexts_ = texts;
    header_.set_visible(!texts.empty());
    prompt_.set_visible(texts.empty());
    for (const auto& text : texts) {
        auto row = std::make_unique<Row>(text);
        // The choice keeps its own copy of the text, as the list passed in is gone by the time of
        // a click.
        makeTrayChoice(*row->button, *row->button, SearchRowLook::recentRadius,
                       [this, text] {
                           if (search_) withoutAnimation([&] { search_->useRecentSearch(text); });
                       },
                       {});
        rowsBox_.append(*row->button);
        rows_.push_back(std::move(row));
    }
}

void RecentSearchesView::highlight(std::optional<int> index) {
    for (std::size_t each = 0; each < rows_.size(); ++each) {
        // An index past the last row, or a negative one, which turns into a huge unsigned value,
        // matches no row and so clears the highlight.
        rows_[each]->setHighlighted(index && static_cast<std::size_t>(*index) == each);
    }
}

}  // namespace velmo
