/*
 * Shows the tints as a row of round swatches and marks the one the model currently holds. A click
 * only passes its tint to the model; the mark moves when the model's tray, editor or sidebar
 * changes and the row asks for the current tint again. Each swatch is a button around a drawn dot,
 * and it keeps the ring and the accessible state in step. The row owns its swatches and detaches
 * them itself, after ending its subscriptions.
 */
#include "app/trays/space_swatch_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <cmath>
#include <string>
#include <utility>

#include "app/design/round_hit_shape.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/token_colors.hpp"
#include "platform/enums/raw_value.hpp"
#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

// The accessible role belongs to the widget class, so it is set while the class is initialised and
// not on an instance.
void swatchRowClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

// The ring sits inside its bounds: its path runs half a line in from the edge.
void appendCircleOutline(GtkSnapshot* snapshot, double diameter, double centre, const GdkRGBA& colour) {
    // A square with corners of half its side is a circle. A diameter of 20 about a centre of 12,
    // for example, starts at 12 - 10 = 2 and ends at 22.
    const auto side = static_cast<float>(diameter);
    const auto origin = static_cast<float>(centre - diameter / 2);
    const graphene_rect_t bounds{{origin, origin}, {side, side}};
    GskRoundedRect circle;
    gsk_rounded_rect_init_from_rect(&circle, &bounds, side / 2);
    const auto width = static_cast<float>(SpaceSwatch::line);
    const float widths[4] = {width, width, width, width};
    const GdkRGBA colours[4] = {colour, colour, colour, colour};
    gtk_snapshot_append_border(snapshot, &circle, widths, colours);
}

}  // namespace

class SpaceSwatch::Dot : public Gtk::Widget {
public:
    // Named for its colour, as its button is: a screen reader entering the button meets the dot
    // next, and would hear the toolkit's class name.
    explicit Dot(SpaceTint tint) : Glib::ObjectBase("VelmoSpaceSwatchDot"), tint_(tint) {
        // The std::string gives GTK null-terminated text and lives until the call ends; the -1
        // closes the list of properties.
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       std::string(title(tint)).c_str(), -1);
    }

    void setChosen(bool chosen) {
        chosen_ = chosen;
        // A redraw is enough: the size is the same with and without the ring.
        queue_draw();
    }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    void measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        // Minimum and natural size are equal in both directions and leave room for the ring at all
        // times, so choosing a swatch does not shift the row.
        minimum = natural = static_cast<int>(SpaceSwatch::side);
        minimumBaseline = naturalBaseline = -1;
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        GtkSnapshot* raw = snapshot->gobj();
        const double centre = SpaceSwatch::side / 2;
        // The colour is looked up at each drawing, so a redraw picks up the current appearance. A
        // tint without a colour takes the other branch.
        if (const auto colour = tintColor(tint_, currentAppearance())) {
            const auto side = static_cast<float>(SpaceSwatch::dot);
            const auto origin = static_cast<float>(centre - SpaceSwatch::dot / 2);
            const graphene_rect_t bounds{{origin, origin}, {side, side}};
            GskRoundedRect circle;
            gsk_rounded_rect_init_from_rect(&circle, &bounds, side / 2);
            // The flat square of colour is cut to a circle by this clip, which the pop must end or
            // the ring would be clipped too.
            gtk_snapshot_push_rounded_clip(raw, &circle);
            gtk_snapshot_append_color(raw, colour->gobj(), &bounds);
            gtk_snapshot_pop(raw);
        } else {
            // No colour: an outline crossed by a bar turned 45 degrees.
            const Gdk::RGBA tertiary = tokenColor(ColorToken::textTertiary);
            appendCircleOutline(raw, SpaceSwatch::dot, centre, *tertiary.gobj());
            gtk_snapshot_save(raw);
            const graphene_point_t middle{static_cast<float>(centre), static_cast<float>(centre)};
            // The origin moves to the centre first, so the bar, laid evenly around the origin,
            // turns about the middle of the dot. The restore undoes both moves before the ring is
            // drawn.
            gtk_snapshot_translate(raw, &middle);
            gtk_snapshot_rotate(raw, 45);
            const auto bar = static_cast<float>(SpaceSwatch::line);
            const auto length = static_cast<float>(SpaceSwatch::dot);
            const graphene_rect_t slash{{-bar / 2, -length / 2}, {bar, length}};
            gtk_snapshot_append_color(raw, tertiary.gobj(), &slash);
            gtk_snapshot_restore(raw);
        }
        if (chosen_) appendCircleOutline(raw, SpaceSwatch::ring, centre, *tokenColor(ColorToken::textPrimary).gobj());
    }

private:
    SpaceTint tint_;
    bool chosen_ = false;
};

SpaceSwatch::SpaceSwatch(SpaceTint tint, bool isChosen, std::function<void()> choose)
    : Glib::ObjectBase("VelmoSpaceSwatch"),
      tint_(tint),
      isChosen_(isChosen),
      choose_(std::move(choose)),
      dot_(std::make_unique<Dot>(tint)) {
    const double radius = side / 2;
    // The button wraps the dot, so the dot has to exist first; it is made in the initialiser list.
    button_ = std::make_unique<StyledButton>(BareButtonStyle{radius, PressSize::small, 0}, *dot_);
    const std::string name(title(tint));
    button_->button().set_tooltip_text(name);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    // The click does not mark the swatch itself. The mark comes back through setChosen once the
    // model has changed.
    button_->signalClicked().connect([this] {
        if (choose_) choose_();
    });
    roundHitShape(*this, radius);
    setChild(button_.get());
    // The flag is already stored, but the ring and the accessible state are still to be set, and
    // that needs both dot and button.
    setChosen(isChosen);
}

// The button is owned by this object, so it is detached before the members are destroyed.
SpaceSwatch::~SpaceSwatch() { setChild(nullptr); }

void SpaceSwatch::setChosen(bool isChosen) {
    isChosen_ = isChosen;
    dot_->setChosen(isChosen);
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                isChosen ? TRUE : FALSE, -1);
}

SpaceSwatchRow::SpaceSwatchRow(std::shared_ptr<InboxModel> model)
    : Glib::ObjectBase("VelmoSpaceSwatchRow"),
      Glib::ExtraClassInit(swatchRowClassInit),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 0),
      model_(std::move(model)) {
    set_margin_top(4);
    set_halign(Gtk::Align::START);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Icon colour", -1);
    const SpaceTint chosenTint = model_->trays.currentTint();
    // The table decides which swatches there are and their order; its raw names are not needed
    // here.
    for (const auto& [tint, raw] : RawNames<SpaceTint>::table) {
        (void)raw;
        // The callback holds the model weakly, so it does not prolong its life, and a click after
        // the model is gone does nothing.
        std::weak_ptr<InboxModel> weak = model_;
        swatches_.push_back(std::make_unique<SpaceSwatch>(tint, tint == chosenTint, [weak, tint = tint] {
            if (const auto held = weak.lock()) held->trays.chooseTint(tint);
        }));
        append(*swatches_.back());
    }
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(model_->trays.tray.subscribe(changed));
    subscriptions_.push_back(model_->triageModel.spaceEditor.subscribe(changed));
    subscriptions_.push_back(model_->sidebar.subscribe(changed));
}

SpaceSwatchRow::~SpaceSwatchRow() {
    // The subscriptions call refresh on this row, so they end before the swatches are taken out.
    subscriptions_.clear();
    for (auto& swatch : swatches_) remove(*swatch);
}

// Reads the marks shown, not the model. With no swatch marked the answer is none, the same as for
// a marked swatch of that tint.
SpaceTint SpaceSwatchRow::chosen() const {
    for (const auto& swatch : swatches_) {
        if (swatch->isChosen()) return swatch->tint();
    }
    return SpaceTint::none;
}

void SpaceSwatchRow::refresh() {
    const SpaceTint chosenTint = model_->trays.currentTint();
    // Sets every swatch, not just the new one, so the earlier mark is cleared in the same pass.
    for (auto& swatch : swatches_) swatch->setChosen(swatch->tint() == chosenTint);
}

}  // namespace velmo
