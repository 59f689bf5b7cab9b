/*
 * Builds the icon choice for a space out of cells, swatches and a footer, and keeps it in step
 * with the model's tray state. A change of the search text or of the highlight runs one refresh,
 * which rebuilds the cells when the offered icons differ and otherwise just moves the highlight.
 * Clicks and hovers go the other way, as an index into the offered icons handed to the model,
 * whose change then comes back through the same refresh. Widgets held by unique_ptr are taken out
 * of their containers before they are destroyed.
 */
#include "app/trays/icon_picker_grid.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <string>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/space_swatch_row.hpp"
#include "app/trays/tray_choice.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/trays/chooser_tray.hpp"

namespace velmo {
namespace {

// The sizes are whole numbers kept as doubles in the class; the toolkit's measuring and spacing
// calls take int.
constexpr int kCellSide = static_cast<int>(IconPickerCell::side);
constexpr int kGridSpacing = static_cast<int>(IconPickerGrid::spacing);
// Key caps name the keys of this desktop's keyboard.
constexpr const char* kIconReturnCap = "Enter";
constexpr const char* kIconEscapeCap = "Esc";

// A 12-point secondary line: the footer's words, and the empty grid's note.
void styleIconPickerText(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    label.set_single_line_mode(true);
    label.set_xalign(0);
}

}  // namespace

// The icon in its square, on the highlight's ground.
class IconPickerCell::Face : public Gtk::Widget {
public:
    // The symbol is parented by hand, so the destructor has to unparent it. It is also hidden from
    // assistive technologies, because the face already carries the icon's name and it would
    // otherwise be met twice.
    explicit Face(Icon icon) : Glib::ObjectBase("VelmoIconPickerFace"), symbol_(Symbol{icon}, iconSize, false) {
        symbol_.set_parent(*this);
        // A screen reader entering the cell's button meets the face next: it says the icon too,
        // rather than the toolkit's class name.
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, title(icon).c_str(), -1);
        gtk_accessible_update_state(GTK_ACCESSIBLE(symbol_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    }
    ~Face() override { symbol_.unparent(); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // Both colour classes are removed before one is added, so the symbol carries exactly one of
    // them whatever it had before. The ground is painted by the snapshot and not by a style class,
    // hence the explicit redraw.
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        symbol_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
        symbol_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        symbol_.add_css_class(
            GtkTokenSheet::foregroundClass(highlighted ? ColorToken::textPrimary : ColorToken::textSecondary));
        queue_draw();
    }
    [[nodiscard]] SymbolView& symbol() noexcept { return symbol_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    // The same fixed side answers for width and height, and -1 says there is no baseline.
    void measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimum = natural = kCellSide;
        minimumBaseline = naturalBaseline = -1;
    }
    // Centres the icon in whatever it is given: in a 36-point square the 20-point icon starts at
    // (36 - 20) / 2 = 8 on both axes.
    void size_allocate_vfunc(int width, int height, int baseline) override {
        const auto icon = static_cast<int>(iconSize);
        symbol_.size_allocate(Gtk::Allocation((width - icon) / 2, (height - icon) / 2, icon, icon), baseline);
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        // The ground goes in first so that the symbol lies over it. The pushed clip rounds the
        // plain colour fill and must be popped before the symbol is drawn, or it would clip that
        // too.
        if (highlighted_) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius));
            GtkSnapshot* raw = snapshot->gobj();
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(ColorToken::surfaceSelected).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        snapshot_child(symbol_, snapshot);
    }

private:
    SymbolView symbol_;
    bool highlighted_ = false;
};

// The button wraps the face by reference, so the face is made first. It is also declared first in
// the class, which makes the button go before the face on destruction.
IconPickerCell::IconPickerCell(Icon icon, bool isHighlighted, std::function<void()> choose,
                               std::function<void()> hover)
    : Glib::ObjectBase("VelmoIconPickerCell"),
      icon_(icon),
      isHighlighted_(isHighlighted),
      face_(std::make_unique<Face>(icon)) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::small, 0}, *face_);
    const std::string name = title(icon);
    button_->button().set_tooltip_text(name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    makeTrayChoice(*this, *button_, radius, std::move(choose), std::move(hover));
    setChild(button_.get());
    // The member already holds this value, but the face's colours and the selected state for
    // assistive technologies are set only by this call.
    setHighlighted(isHighlighted);
}

// The button belongs to this object's unique_ptr, so it is detached while both it and its parent
// still exist.
IconPickerCell::~IconPickerCell() { setChild(nullptr); }

void IconPickerCell::setHighlighted(bool isHighlighted) {
    isHighlighted_ = isHighlighted;
    face_->setHighlighted(isHighlighted);
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                isHighlighted ? TRUE : FALSE, -1);
}

// The argument is moved into model_, so the swatch row is built from the member. That works
// because model_ is declared before swatches_ and is therefore initialised earlier.
IconPickerGrid::IconPickerGrid(std::shared_ptr<InboxModel> model)
    : Glib::ObjectBase("VelmoIconPickerGrid"),
      Gtk::Box(Gtk::Orientation::VERTICAL, kGridSpacing),
      model_(std::move(model)),
      empty_("No icon with that name."),
      swatches_(std::make_unique<SpaceSwatchRow>(model_)),
      returnCap_(std::make_unique<KeyHint>(kIconReturnCap, KeyHint::Style::chip)),
      escapeCap_(std::make_unique<KeyHint>(kIconEscapeCap, KeyHint::Style::chip)) {
    set_halign(Gtk::Align::START);
    styleIconPickerText(empty_);
    empty_.set_margin_start(12);
    empty_.set_margin_end(12);
    // As tall as a row of cells, so the note takes the place of one row of icons.
    empty_.set_size_request(-1, 36);

    grid_.set_column_spacing(kGridSpacing);
    grid_.set_row_spacing(kGridSpacing);
    grid_.set_halign(Gtk::Align::START);

    styleIconPickerText(footerText_);
    // With the row's gaps on both sides the spacer keeps at least 16 between text and cap.
    footerSpacer_.set_hexpand(true);
    footer_.append(*returnCap_);
    footer_.append(footerText_);
    footer_.append(footerSpacer_);
    footer_.append(*escapeCap_);
    for (Gtk::Widget* cap : {static_cast<Gtk::Widget*>(returnCap_.get()), static_cast<Gtk::Widget*>(escapeCap_.get())}) {
        cap->set_valign(Gtk::Align::CENTER);
    }
    footer_.set_margin_start(8);
    footer_.set_margin_end(8);
    footer_.set_margin_top(4);
    // The margin above is not part of the requested size: 4 of margin and 24 of content give a
    // footer 28 high.
    footer_.set_size_request(-1, 28 - 4);

    append(empty_);
    append(grid_);
    append(*swatches_);
    append(footer_);

    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(model_->trays.iconSearch.subscribe(changed));
    subscriptions_.push_back(model_->trays.trayHighlight.subscribe(changed));
    refresh();
}

// The subscriptions go first, so no model change can call refresh() on a half-dismantled grid.
IconPickerGrid::~IconPickerGrid() {
    subscriptions_.clear();
    for (auto& cell : cells_) grid_.remove(*cell);
    while (Gtk::Widget* child = footer_.get_first_child()) footer_.remove(*child);
    while (Gtk::Widget* child = get_first_child()) remove(*child);
}

void IconPickerGrid::refresh() {
    std::vector<Icon> icons = model_->trays.iconOptions();
    const int highlight = model_->trays.trayHighlight.get();
    // A hover changes the highlight and not the icons, so the cell under the pointer survives its
    // own hover handler. Typing "mail" and then "  MAIL " offers the same list, and the cells stay
    // as well.
    if (icons != shown_ || cells_.size() != icons.size()) {
        for (auto& cell : cells_) grid_.remove(*cell);
        cells_.clear();
        // The cells' handlers hold the model weakly, so they neither keep it alive nor touch it
        // once it is gone.
        std::weak_ptr<InboxModel> weak = model_;
        for (std::size_t index = 0; index < icons.size(); ++index) {
            const int at = static_cast<int>(index);
            cells_.push_back(std::make_unique<IconPickerCell>(
                icons[index], at == highlight,
                [weak, at] {
                    if (const auto held = weak.lock()) held->trays.chooseIcon(at);
                },
                [weak, at] {
                    if (const auto held = weak.lock()) held->trays.highlightTrayOption(at);
                }));
            // Fills row by row: with six columns, index 7 lands in column 1 of row 1, and index 24
            // in column 0 of row 4.
            grid_.attach(*cells_.back(), at % columns, at / columns);
        }
        shown_ = std::move(icons);
    }
    // Runs for kept cells as well as new ones. A highlight beyond the last cell matches no index,
    // so nothing is lit.
    for (std::size_t index = 0; index < cells_.size(); ++index) {
        cells_[index]->setHighlighted(static_cast<int>(index) == highlight);
    }
    // The note and the grid swap places, and the footer goes with the grid. The swatches are not
    // touched, so a colour can still be picked when no icon matches.
    const bool none = shown_.empty();
    empty_.set_visible(none);
    grid_.set_visible(!none);
    footer_.set_visible(!none);
    footerText_.set_text(ChooserTray::iconFooterText(shown_, highlight));
}

}  // namespace velmo
