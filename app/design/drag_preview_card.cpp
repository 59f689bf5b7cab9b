/*
 * Builds and draws the card shown under the pointer during a drag. The constructor stacks one or
 * two single-line labels in a padded column, measuring fixes the card to its natural size within a
 * width limit, and drawing puts a rounded ground and a hairline border around the column. Colours
 * are looked up by the current appearance at every drawing. A helper hands a new card to GTK as
 * the icon of a running drag.
 */
#include "app/design/drag_preview_card.hpp"

#include <gtkmm/box.h>
#include <gtkmm/dragicon.h>
#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <array>

#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// The title label reads the stored lines, so `lines_` has to stay declared before `title_`.
DragPreviewCard::DragPreviewCard(DragPreviewLines lines)
    : lines_(std::move(lines)),
      column_(std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 0)),
      title_(std::make_unique<Gtk::Label>(lines_.title)) {
    // Both lines share this setup, and the order of the calls is their order in the column. The
    // ellipsis lets a long text shrink to the card's width limit.
    auto line = [&](Gtk::Label& label, const TextStyle& style, ColorToken colour, bool monospacedDigits) {
        label.set_xalign(0);
        label.set_single_line_mode(true);
        label.set_ellipsize(Pango::EllipsizeMode::END);
        applyTextStyle(label, style, monospacedDigits);
        label.add_css_class(GtkTokenSheet::foregroundClass(colour));
        column_->append(label);
    };
    line(*title_, TextStyle::rowSubject, ColorToken::textPrimary, false);
    // Without a count there is no second label, and `count_` stays null.
    if (lines_.count) {
        count_ = std::make_unique<Gtk::Label>(*lines_.count);
        line(*count_, TextStyle::metadata, ColorToken::textSecondary, true);
    }
    column_->set_margin_start(static_cast<int>(Spacing::s3));
    column_->set_margin_end(static_cast<int>(Spacing::s3));
    column_->set_margin_top(static_cast<int>(Spacing::s2));
    column_->set_margin_bottom(static_cast<int>(Spacing::s2));
    setChild(column_.get());
}

// Members are destroyed before the base class, so the column is detached while it still exists.
DragPreviewCard::~DragPreviewCard() { setChild(nullptr); }

void DragPreviewCard::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                    int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    // Fixed at its ideal size, never wider than the card's limit.
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        natural = std::min(natural, static_cast<int>(DragPreviewLines::maximumWidth));
        // Raising the minimum to the natural width stops the card from being squeezed. With a
        // limit of 240, a text needing 300 gives 240 for both, and one needing 120 gives 120.
        minimum = std::max(minimum, natural);
    } else {
        minimum = natural;
    }
}

void DragPreviewCard::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const Appearance appearance = currentAppearance();
    GtkSnapshot* raw = snapshot->gobj();
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(Radius::control));
    // Copies the colour out, as the pointer belongs to a temporary that is gone after this
    // statement.
    const GdkRGBA ground = *tokenColor(ColorToken::surfaceRaised, appearance).gobj();
    gtk_snapshot_push_rounded_clip(raw, &shape);
    gtk_snapshot_append_color(raw, &ground, &bounds);
    snapshot_child(*column_, snapshot);
    // Ends the clip before the border is drawn; each push needs its pop.
    gtk_snapshot_pop(raw);
    // One device pixel: at scale factor 2 this is 0.5. The lower bound of 1 rules out a division
    // by zero.
    const float hairline = 1.0f / static_cast<float>(std::max(1, get_scale_factor()));
    const std::array<float, 4> widths{hairline, hairline, hairline, hairline};
    const GdkRGBA separator = *tokenColor(ColorToken::separator, appearance).gobj();
    const std::array<GdkRGBA, 4> colours{separator, separator, separator, separator};
    gtk_snapshot_append_border(raw, &shape, widths.data(), colours.data());
}

void showAsDragIcon(const Glib::RefPtr<Gdk::Drag>& drag, const DragPreviewLines& lines) {
    GtkWidget* icon = gtk_drag_icon_get_for_drag(drag->gobj());
    // The card is managed, so the icon that takes it as a child owns it and it goes when the icon
    // does.
    gtk_drag_icon_set_child(GTK_DRAG_ICON(icon), Gtk::make_managed<DragPreviewCard>(lines)->Gtk::Widget::gobj());
}

}  // namespace velmo
