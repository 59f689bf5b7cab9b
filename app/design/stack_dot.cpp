#include "app/design/stack_dot.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <cmath>

#include "app/design/symbol_drawing.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/glyph.hpp"
#include "ui/design/layout.hpp"

namespace velmo {
namespace {

void unheardDrawing(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

StackDot::StackDot(ColorToken color) : Glib::ObjectBase("VelmoStackDot"), color_(color) {
    unheardDrawing(*this);
    set_can_target(false);
}

StackDot::~StackDot() = default;

Gtk::SizeRequestMode StackDot::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void StackDot::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                             int& naturalBaseline) const {
    minimum = natural = static_cast<int>(std::ceil(Layout::stackDotSize));
    minimumBaseline = naturalBaseline = -1;
}

void StackDot::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto side = static_cast<float>(Layout::stackDotSize);
    const graphene_rect_t bounds{{(static_cast<float>(get_width()) - side) / 2, (static_cast<float>(get_height()) - side) / 2},
                                 {side, side}};
    GskRoundedRect circle;
    gsk_rounded_rect_init_from_rect(&circle, &bounds, side / 2);
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_push_rounded_clip(raw, &circle);
    gtk_snapshot_append_color(raw, tokenColor(color_).gobj(), &bounds);
    gtk_snapshot_pop(raw);
}

ChevronView::ChevronView(ColorToken color, double side)
    : Glib::ObjectBase("VelmoChevronView"), color_(color), side_(side) {
    unheardDrawing(*this);
    set_can_target(false);
}

ChevronView::~ChevronView() = default;

void ChevronView::setTurn(double degrees) {
    if (degrees == turn_) return;
    turn_ = degrees;
    queue_draw();
}

Gtk::SizeRequestMode ChevronView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ChevronView::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                int& naturalBaseline) const {
    minimum = natural = static_cast<int>(std::ceil(side_));
    minimumBaseline = naturalBaseline = -1;
}

void ChevronView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double x = (get_width() - side_) / 2;
    const double y = (get_height() - side_) / 2;
    const graphene_rect_t bounds{{static_cast<float>(x), static_cast<float>(y)},
                                 {static_cast<float>(side_), static_cast<float>(side_)}};
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    if (turn_ != 0) {
        cairo_translate(cr, x + side_ / 2, y + side_ / 2);
        cairo_rotate(cr, turn_ * G_PI / 180);
        cairo_translate(cr, -(x + side_ / 2), -(y + side_ / 2));
    }
    appendShapePath(cr, Chevron{}.path({{x, y}, {side_, side_}}));
    applyStrokeStyle(cr, Chevron::strokeStyle());
    gdk_cairo_set_source_rgba(cr, tokenColor(color_).gobj());
    cairo_stroke(cr);
    cairo_destroy(cr);
}

}  // namespace velmo
