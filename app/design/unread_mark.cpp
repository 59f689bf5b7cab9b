/*
 * Draws a small accent-coloured circle with a fixed layout size. The offset affects drawing alone,
 * so moving the dot does not shift its neighbours. The colour is looked up at each snapshot, so a
 * redraw uses the current appearance.
 */
#include "app/design/unread_mark.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include "app/design/token_colors.hpp"

namespace velmo {

UnreadMark::UnreadMark(bool isVisible, double offsetX, double offsetY)
    : Glib::ObjectBase("VelmoUnreadMark"), offsetX_(static_cast<float>(offsetX)), offsetY_(static_cast<float>(offsetY)) {
    set_visible(isVisible);
    set_can_target(false);
    // The argument list is variadic, and -1 marks its end.
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

UnreadMark::~UnreadMark() = default;

Gtk::SizeRequestMode UnreadMark::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void UnreadMark::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    minimum = natural = static_cast<int>(size);
    // -1 tells GTK that the widget has no baseline to align.
    minimumBaseline = naturalBaseline = -1;
}

void UnreadMark::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto side = static_cast<float>(size);
    const graphene_rect_t bounds{{offsetX_, offsetY_}, {side, side}};
    GskRoundedRect circle;
    // A radius of half the side, 3 for a side of 6, turns the square into a circle.
    gsk_rounded_rect_init_from_rect(&circle, &bounds, side / 2);
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_push_rounded_clip(raw, &circle);
    gtk_snapshot_append_color(raw, tokenColor(ColorToken::accent).gobj(), &bounds);
    gtk_snapshot_pop(raw);
}

}  // namespace velmo
