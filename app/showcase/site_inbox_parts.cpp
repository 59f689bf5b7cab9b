/*
 * Builds the site pictures of the undo pill, the search field, the filter chips and the snooze
 * tray from the application's widgets. The pill is fixed once made. The others share the inbox
 * model, subscribe to parts of it and answer a change with their `refresh`, which reads the model
 * anew; their constructors also call it once at the end to fill the widgets. Where a rebuild makes
 * new buttons, it silences them before it returns.
 */
#include "app/showcase/site_inbox_parts.hpp"

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/search/search_chip.hpp"
#include "app/search/search_scope_chip_view.hpp"
#include "app/showcase/detail/site_drawing.hpp"
#include "app/showcase/site_field_text.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/triage_option_row.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// The fields of the trays' pictures: 36 high, text 12 in from either end, on the field ground.
constexpr int kTrayFieldHeight = 36;
// Half of the field height of 36, which makes the ends half circles.
constexpr double kTrayFieldRadius = 18;

void styleSmall(Gtk::Label& label, ColorToken colour) {
    applyTextStyleSized(label, TextStyle::rowSubject, 12);
    label.add_css_class(GtkTokenSheet::foregroundClass(colour));
}

}  // namespace

// The ring's share is read once from `pill.remaining`, so it stands still, and the undo part is
// given an empty action.
SiteUndoPill::SiteUndoPill(SiteParts::UndoPill pill)
    : PillFrame(12), ring_(std::make_unique<detail::SiteRing>(pill.remaining)), undo_([] {}) {
    title_.set_text(pill.title);
    applyTextStyle(title_, TextStyle::rowSubject, true);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    title_.set_single_line_mode(true);
    ring_->set_valign(Gtk::Align::CENTER);
    row().append(*ring_);
    row().append(title_);
    row().append(undo_.button());
    // Needs the undo button in the row already, since the walk reaches just what is in the tree.
    detail::silenceButtons(*this);
}

SiteUndoPill::~SiteUndoPill() = default;

SiteSearchField::SiteSearchField(std::shared_ptr<InboxModel> model)
    : model_(std::move(model)),
      field_(std::make_unique<SiteFieldText>("", "", TextStyle::rowSubject, false)),
      escape_(std::make_unique<KeyHint>(std::string(SiteParts::escapeKey), KeyHint::Style::plain)) {
    auto icon = std::make_unique<SymbolView>(Icon::search, 16);
    icon->set_size_request(16, 16);
    icon->set_valign(Gtk::Align::CENTER);
    icon->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    icon_ = std::move(icon);
    field_->set_hexpand(true);
    escape_->set_valign(Gtk::Align::CENTER);
    row_.append(*icon_);
    row_.append(*field_);
    row_.append(*escape_);
    row_.set_margin_start(8);
    row_.set_margin_end(8);
    row_.set_size_request(-1, 28);
    well_ = std::make_unique<TextWell>(row_, 8);
    well_->setRingShown(true);
    setChild(well_.get());
    subscriptions_ = model_->observeSearch([this] { refresh(); });
    refresh();
}

// Detaches the well before the members are destroyed.
SiteSearchField::~SiteSearchField() { setChild(nullptr); }

void SiteSearchField::refresh() { field_->show(SiteParts::searchText(*model_), SiteParts::searchPrompt(*model_)); }

// The pointers given to both chips share ownership of the whole model while pointing at its
// `search` member, so the search cannot go away while a chip holds one.
SiteFilterChips::SiteFilterChips(std::shared_ptr<InboxModel> model)
    : model_(std::move(model)),
      searchChip_(std::make_unique<SearchChip>(std::shared_ptr<InboxSearch>(model_, &model_->search))),
      scopeChip_(std::make_unique<SearchScopeChipView>(std::shared_ptr<InboxSearch>(model_, &model_->search))) {
    // The two slots go in first and stay. `refresh` switches which one is visible and appends its
    // chips after them.
    searchSlot_.append(*searchChip_);
    scopeSlot_.append(*scopeChip_);
    row_.append(searchSlot_);
    row_.append(scopeSlot_);
    row_.set_margin_top(4);
    row_.set_margin_bottom(4);
    row_.set_margin_end(24);
    row_.set_halign(Gtk::Align::START);
    row_.set_valign(Gtk::Align::START);
    setChild(&row_);
    subscriptions_ = model_->observeSearch([this] { refresh(); });
    refresh();
}

SiteFilterChips::~SiteFilterChips() {
    // The chips belong to `chips_`, so the row lets go of them before they are destroyed.
    for (auto& chip : chips_) row_.remove(*chip);
    setChild(nullptr);
}

void SiteFilterChips::refresh() {
    const bool searching = model_->isSearching();
    // Exactly one slot is set visible: the search chip's outside a search, the scope chip's during
    // one.
    searchSlot_.set_visible(!searching);
    scopeSlot_.set_visible(searching);
    for (auto& chip : chips_) row_.remove(*chip);
    chips_.clear();
    // Kept beside the chips in the same order, so an index into `shown_` is also the index of its
    // button in `chips_`.
    shown_ = SiteParts::filterChips(searching, model_->search.activeFilters());
    for (const auto& shown : shown_) {
        auto chip = std::make_unique<StyledButton>(ChipButtonStyle{shown.isOn}, shown.title);
        row_.append(*chip);
        chips_.push_back(std::move(chip));
    }
    // The walk does not look at visibility, so buttons in the hidden slot are silenced too.
    detail::silenceButtons(row_);
}

// `typed` is what the field shows for good: a later change of the model's `snoozeText` refreshes
// the hint, the rows and the title but not the field.
SiteSnoozeTray::SiteSnoozeTray(std::shared_ptr<InboxModel> model, std::string typed)
    : model_(std::move(model)),
      field_(std::make_unique<SiteFieldText>(std::move(typed), "fri 9am, in 2 weeks", TextStyle::rowSubject, false)),
      returnCap_(std::make_unique<KeyHint>(std::string(SiteParts::returnKey), KeyHint::Style::chip)),
      escapeCap_(std::make_unique<KeyHint>(std::string(SiteParts::escapeKey), KeyHint::Style::chip)) {
    auto column = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 4);
    // Kept as a plain pointer because ownership moves into the panel below; the box itself stays
    // at its address.
    column_ = column.get();

    field_->set_margin_start(12);
    field_->set_margin_end(12);
    field_->set_valign(Gtk::Align::CENTER);
    fieldGround_ = std::make_unique<detail::SiteGround>(*field_, ColorToken::surfaceField, kTrayFieldRadius);
    fieldGround_->set_size_request(-1, kTrayFieldHeight);
    column_->append(*fieldGround_);

    styleSmall(hint_, ColorToken::textSecondary);
    hint_.set_xalign(0);
    hint_.set_wrap(true);
    hint_.set_margin_start(12);
    hint_.set_margin_end(12);
    hint_.set_margin_top(4);
    hint_.set_margin_bottom(4);
    column_->append(hint_);
    // The rows have a box of their own, so they can be replaced while keeping their place between
    // hint and footer.
    column_->append(rowsBox_);

    footerTitle_.set_text("Snooze");
    styleSmall(footerTitle_, ColorToken::textSecondary);
    footerSpacer_.set_hexpand(true);
    // Takes the spare width and so pushes the last cap to the far end, with at least 16 of its own
    // between title and cap.
    footerSpacer_.set_size_request(16, -1);
    returnCap_->set_valign(Gtk::Align::CENTER);
    escapeCap_->set_valign(Gtk::Align::CENTER);
    footer_.append(*returnCap_);
    footer_.append(footerTitle_);
    footer_.append(footerSpacer_);
    footer_.append(*escapeCap_);
    footer_.set_margin_start(8);
    footer_.set_margin_end(8);
    footer_.set_margin_top(4);
    footer_.set_size_request(-1, 28);
    column_->append(footer_);

    // The panel has to exist before the first `refresh`, which sets its label.
    panel_ = std::make_unique<TrayPanel>(std::move(column), "", std::nullopt);
    setChild(panel_.get());
    const auto changed = [this] { refresh(); };
    // A change in any of these five values runs the same full rebuild, whichever part it affects.
    subscriptions_.push_back(model_->trays.tray.subscribe(changed));
    subscriptions_.push_back(model_->trays.trayHighlight.subscribe(changed));
    subscriptions_.push_back(model_->trays.snoozeText.subscribe(changed));
    subscriptions_.push_back(model_->sidebar.subscribe(changed));
    subscriptions_.push_back(model_->triageModel.extendedRows.subscribe(changed));
    refresh();
}

SiteSnoozeTray::~SiteSnoozeTray() {
    // `rowsBox_` holds the rows without owning them, so they are taken out before `rows_` destroys
    // them.
    for (auto& row : rows_) rowsBox_.remove(*row);
    setChild(nullptr);
}

void SiteSnoozeTray::refresh() {
    // Without a hint the label is emptied and hidden, and its margins then take no room.
    const auto hint = SiteParts::snoozeHint(*model_);
    hint_.set_text(hint.value_or(""));
    hint_.set_visible(hint.has_value());
    for (auto& row : rows_) rowsBox_.remove(*row);
    rows_.clear();
    // The highlight is a position counted from 0: with 1 the second row is highlighted, and a
    // value outside the list highlights none.
    const int highlight = model_->trays.trayHighlight.get();
    int position = 0;
    for (auto& option : SiteParts::trayOptions(*model_)) {
        auto row = std::make_unique<TriageOptionRow>(std::move(option), position == highlight, true, 18,
                                                     [] {}, [] {});
        rowsBox_.append(*row);
        rows_.push_back(std::move(row));
        ++position;
    }
    // An empty box left visible would still get the column's spacing of 4, so it is hidden when
    // there are no options.
    rowsBox_.set_visible(!rows_.empty());
    panel_->setLabel(SiteParts::trayTitle(*model_));
    // Comes last because the option rows are new each time, and so are any buttons in them.
    detail::silenceButtons(*this);
}

}  // namespace velmo
