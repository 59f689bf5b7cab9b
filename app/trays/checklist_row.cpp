/*
 * Builds one row of a checklist as nested widgets: the tick and labels sit in `line_`, which sits
 * in the painted ground, which is the face of a button that fills the row. The constructor
 * assembles this once, and `show` later changes just what depends on the tick and the highlight.
 * Clicks and pointer entry go out through the two callbacks and alter nothing here, so the row
 * looks the same until its owner calls `show` with the new state. The destructor takes the nesting
 * apart again from the outside in.
 */
#include "app/trays/checklist_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/snapshot.h>

#include <utility>

#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/detail/tray_rows.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/trays/space_editor_layout.hpp"

namespace velmo {
namespace {

constexpr int kChecklistInset = 12;
constexpr double kChecklistTickSize = 20;


}  // namespace

// The row's rounded ground: the selected surface while highlighted, nothing otherwise.
class ChecklistRow::Ground : public SingleChildWidget {
public:
    explicit Ground(double radius) : Glib::ObjectBase("VelmoChecklistGround"), radius_(radius) {}
    void setFilled(bool filled) {
        // `show` passes the highlight on each call, so an unchanged value must not cost a redraw.
        if (filled_ == filled) return;
        filled_ = filled;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (filled_) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
            GtkSnapshot* raw = snapshot->gobj();
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(ColorToken::surfaceSelected).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        // This override replaces the default drawing, so the child has to be drawn here, and after
        // the ground, or the fill would cover the text.
        if (Gtk::Widget* content = child()) snapshot_child(*content, snapshot);
    }

private:
    double radius_;
    bool filled_ = false;
};

// Members initialise in the order the header declares them: `option_` comes before `title_`, which
// therefore reads the stored option and not the moved-from parameter. Either callback may be
// empty, as both are tested before they are called. `numbers` is used during construction and not
// kept.
ChecklistRow::ChecklistRow(SpaceTemplateProposal::Option option, bool isTicked, bool isHighlighted, double radius,
                           std::function<void()> toggle, std::function<void()> hover, const NumberFormatter& numbers)
    : Glib::ObjectBase("VelmoChecklistRow"),
      option_(std::move(option)),
      toggle_(std::move(toggle)),
      hover_(std::move(hover)),
      tick_(std::make_unique<SymbolView>(Symbol{Icon::done}, kChecklistTickSize)),
      title_(option_.title),
      ground_(std::make_unique<Ground>(radius)) {
    tick_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    tick_->set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_state(GTK_ACCESSIBLE(tick_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    line_.append(*tick_);
    tray_rows::styleRowText(title_, TextStyle::rowSubject, ColorToken::textPrimary);
    line_.append(title_);
    // Without a detail `detail_` stays null and the line has no label for it, so no doubled gap
    // appears.
    if (option_.detail) {
        detail_ = std::make_unique<Gtk::Label>(*option_.detail);
        tray_rows::styleRowText(*detail_, TextStyle::metadata, ColorToken::textTertiary);
        detail_->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
        line_.append(*detail_);
    }
    // The spacer takes up the spare width and so pushes the volume to the trailing edge. With the
    // line's spacing of 12 on both sides of its minimum of 8, detail and volume stay at least 32
    // pixels apart.
    spacer_.set_hexpand(true);
    spacer_.set_size_request(8, -1);
    line_.append(spacer_);
    // A volume of 0 makes no label and leaves `volume_` null; 1 is the first that shows.
    if (option_.volume >= 1) {
        volume_ = std::make_unique<Gtk::Label>(numbers.string(option_.volume));
        tray_rows::styleRowText(*volume_, TextStyle::metadata, ColorToken::textTertiary, true);
        line_.append(*volume_);
    }
    line_.set_margin_start(kChecklistInset);
    line_.set_margin_end(kChecklistInset);
    line_.set_size_request(-1, static_cast<int>(SpaceEditorLayout::fieldHeight));
    line_.set_hexpand(true);
    ground_->setChild(&line_);

    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 0}, *ground_);
    // The keyboard stays where it is: the model's keys tick and move.
    button_->button().set_focusable(false);
    button_->button().set_focus_on_click(false);
    const std::string spoken = SpaceEditorLayout::checklistLabel(option_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   spoken.c_str(), -1);
    button_->signalClicked().connect([this] {
        if (toggle_) toggle_();
    });
    auto motion = Gtk::EventControllerMotion::create();
    motion->signal_enter().connect([this](double, double) {
        if (hover_) hover_();
    });
    add_controller(motion);
    set_hexpand(true);
    roundHitShape(*this, radius);
    setChild(button_.get());
    // Comes last because `show` uses the tick, the ground and the button.
    show(isTicked, isHighlighted);
}

// The nested widgets are members of this row, so each is detached before its own member is
// destroyed. The button goes before the ground it was built around, and the line is emptied while
// its labels still exist.
ChecklistRow::~ChecklistRow() {
    setChild(nullptr);
    button_.reset();
    ground_->setChild(nullptr);
    while (Gtk::Widget* part = line_.get_first_child()) line_.remove(*part);
}

void ChecklistRow::show(bool isTicked, bool isHighlighted) {
    // The title's weight changes its width: only a tick that changes lays it out again.
    if (!styled_ || isTicked != isTicked_) applyTextStyle(title_, isTicked ? TextStyle::rowSender : TextStyle::rowSubject);
    // `isTicked_` starts out false, so without this flag the first call for an unticked row would
    // look like no change and skip the style.
    styled_ = true;
    isTicked_ = isTicked;
    isHighlighted_ = isHighlighted;
    // Opacity keeps the tick in the layout; hiding the widget would shift the title left by the
    // tick's width and the gap of 12.
    tick_->set_opacity(isTicked ? 1 : 0);
    ground_->setFilled(isHighlighted);
    // A toggle: pressed while ticked, with a value that says so.
    GtkAccessible* spoken = GTK_ACCESSIBLE(button_->button().gobj());
    // The two states are independent: a ticked row without the highlight is pressed but not
    // selected. Pressed takes a tristate, selected a boolean, and -1 ends the list.
    gtk_accessible_update_state(spoken, GTK_ACCESSIBLE_STATE_PRESSED,
                                isTicked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                GTK_ACCESSIBLE_STATE_SELECTED, isHighlighted ? TRUE : FALSE, -1);
    gtk_accessible_update_property(spoken, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, isTicked ? "Ticked" : "Not ticked", -1);
}

std::string ChecklistRow::volumeText() const { return volume_ ? std::string(volume_->get_text()) : std::string(); }

}  // namespace velmo
