/*
 * Keeps a chip's look in step with the control around it. The state reader's callback turns a
 * state into a look, and `show` swaps the colour class and queues a redraw when that look differs.
 * The snapshot then paints from the stored look.
 */
#include "app/todos/pane_chip_label.hpp"

#include <gtkmm/label.h>

#include "app/design/control_state_reader.hpp"
#include "app/design/round_hit_shape.hpp"
#include "app/design/text_fonts.hpp"
#include "app/todos/detail/pane_outline.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

PaneChipLabel::PaneChipLabel(bool isQuiet)
    : Glib::ObjectBase("VelmoPaneChipLabel"),
      isQuiet_(isQuiet),
      row_(Gtk::Orientation::HORIZONTAL, static_cast<int>(PaneChipLook::kSpacing)) {
    row_.set_valign(Gtk::Align::CENTER);
    row_.set_margin_start(static_cast<int>(PaneChipLook::kPadding));
    row_.set_margin_end(static_cast<int>(PaneChipLook::kPadding));
    setChild(&row_);
    roundHitShape(*this, PaneChipLook::kRadius);
    // The first look and its class are set before the reader exists, because `show` does nothing
    // for an equal look and would leave the chip without a colour class.
    look_ = PaneChipLook::of({}, isQuiet_);
    add_css_class(GtkTokenSheet::foregroundClass(look_.textColor));
    state_ = std::make_unique<ControlStateReader>(
        *this, [this](const ControlState& state, const auto&) { show(PaneChipLook::of(state, isQuiet_)); });
}

PaneChipLabel::~PaneChipLabel() {
    // The reader's callback uses this object, so it goes first. The row is a member and is
    // unparented before it is destroyed.
    state_.reset();
    setChild(nullptr);
}

void PaneChipLabel::append(Gtk::Widget& part) {
    if (auto* text = dynamic_cast<Gtk::Label*>(&part)) applyTextStyle(*text, TextStyle::metadata, true);
    part.set_valign(Gtk::Align::CENTER);
    row_.append(part);
}

void PaneChipLabel::show(const PaneChipLook& look) {
    if (look == look_) return;
    // The parts draw in the chip's colour: texts and symbols take the current colour.
    remove_css_class(GtkTokenSheet::foregroundClass(look_.textColor));
    // Adding comes after removing: when only the fill changes, both looks name the same class, and
    // the reverse order would strip it.
    add_css_class(GtkTokenSheet::foregroundClass(look.textColor));
    look_ = look;
    queue_draw();
}

void PaneChipLabel::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::VERTICAL) {
        // The height is fixed whatever the row asks for, and -1 reports no baseline.
        minimum = natural = static_cast<int>(PaneChipLook::kHeight);
        minimumBaseline = naturalBaseline = -1;
    }
}

void PaneChipLabel::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    detail::drawPaneOutline(snapshot, get_width(), get_height(), PaneChipLook::kRadius, get_scale_factor(),
                            ControlState::fillColor(look_.fill), [&] { snapshot_child(row_, snapshot); });
}

}  // namespace velmo
