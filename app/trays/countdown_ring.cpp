/*
 * Shows the time left as a shrinking arc and wakes only when the arc would visibly change. Mapping
 * the widget fixes a starting share and duration; from there `advance` works out the current share
 * from the clock, redraws if needed and sets one timeout for the next step, until nothing is left.
 * Unmapping cancels the timeout.
 */
#include "app/trays/countdown_ring.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/design/token_colors.hpp"
#include "ui/design/layout.hpp"
#include "ui/design/spacing.hpp"
#include "ui/trays/undo_countdown.hpp"

namespace velmo {

CountdownRing::CountdownRing(WallTime from, WallTime to, Clock now)
    : Glib::ObjectBase("VelmoCountdownRing"), from_(from), to_(to), now_(std::move(now)) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    // Pointer events pass through to whatever lies beneath.
    set_can_target(false);
    set_valign(Gtk::Align::CENTER);
}

// The pending timeout captures `this`, so it must not outlive the ring.
CountdownRing::~CountdownRing() { step_.disconnect(); }

// The share that moves the arc's end by half a device pixel along the stroke's midline. For a
// midline of 50 points that is 0.5 / 50 = 0.01 at scale 1 and 0.005 at scale 2.
double CountdownRing::visibleStep(int scale) noexcept {
    const double circumference = std::numbers::pi * (Layout::countdownRingSize - Stroke::countdownRing);
    return 0.5 / (circumference * std::max(scale, 1));
}

Gtk::SizeRequestMode CountdownRing::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void CountdownRing::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    minimum = natural = static_cast<int>(Layout::countdownRingSize);
    minimumBaseline = naturalBaseline = -1;
}

void CountdownRing::on_map() {
    Gtk::Widget::on_map();
    // Each mapping starts afresh from the clock, so time spent hidden still counts.
    shownAt_ = now_();
    const auto start = CountdownRingStart::at(from_, to_, shownAt_);
    startShare_ = start.remaining;
    seconds_ = start.seconds;
    remaining_ = start.remaining;
    queue_draw();
    step_.disconnect();
    advance();
}

void CountdownRing::on_unmap() {
    step_.disconnect();
    Gtk::Widget::on_unmap();
}

void CountdownRing::advance() {
    using Seconds = std::chrono::duration<double>;
    // Measured from the moment of showing, so late timeouts add no drift.
    const double elapsed = std::chrono::duration_cast<Seconds>(now_() - shownAt_).count();
    // From a start of 0.8 over 4 seconds, 1 second leaves 0.8 * (1 - 1/4) = 0.6. The upper bound
    // keeps the arc from growing if the clock steps back.
    const double share =
        seconds_ > 0 ? std::clamp(startShare_ * (1 - elapsed / seconds_), 0.0, startShare_) : 0.0;
    if (share != remaining_) {
        remaining_ = share;
        queue_draw();
    }
    // Ends the chain of timeouts, and guarantees a non-zero `startShare_` for the division below.
    if (remaining_ <= 0) return;
    // The moment the share left falls by one more visible step, or reaches nothing.
    const double next = std::max(remaining_ - visibleStep(get_scale_factor()), 0.0);
    // The share formula solved for time. In the same example a next share of 0.59 is due at 4 * (1
    // - 0.59 / 0.8) = 1.05 seconds, about 50 ms away.
    const double due = seconds_ * (1 - next / startShare_) - elapsed;
    // Rounded up so as not to wake before the step is due; at least 1 ms, and at most a minute,
    // after which the wait is simply worked out again.
    const auto wait = static_cast<unsigned>(std::clamp(std::ceil(due * 1000), 1.0, 60'000.0));
    step_ = Glib::signal_timeout().connect(
        [this] {
            // This stores the next timeout in `step_`; returning false then removes only the one
            // that has just fired.
            advance();
            return false;
        },
        wait);
}

void CountdownRing::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    drawCountdownRing(snapshot, get_width(), get_height(), remaining_);
}

void drawCountdownRing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, double remaining) {
    const double side = Layout::countdownRingSize;
    const double x = (width - side) / 2;
    const double y = (height - side) / 2;
    const graphene_rect_t bounds{{static_cast<float>(x), static_cast<float>(y)},
                                 {static_cast<float>(side), static_cast<float>(side)}};
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    const double line = Stroke::countdownRing;
    // A stroke straddles its path, so the radius is half a line short of the edge.
    const double radius = (side - line) / 2;
    const double centreX = x + side / 2;
    const double centreY = y + side / 2;
    cairo_set_line_width(cr, line);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_arc(cr, centreX, centreY, radius, 0, 2 * std::numbers::pi);
    gdk_cairo_set_source_rgba(cr, tokenColor(ColorToken::separator).gobj());
    cairo_stroke(cr);

    const double share = std::clamp(remaining, 0.0, 1.0);
    // A round cap would leave a dot even for an empty arc.
    if (share > 0) {
        // Cairo measures angles clockwise from three o'clock here, so the arc starts at the top; a
        // share of 0.25 ends at three o'clock.
        const double top = -std::numbers::pi / 2;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_sub_path(cr);
        cairo_arc(cr, centreX, centreY, radius, top, top + share * 2 * std::numbers::pi);
        gdk_cairo_set_source_rgba(cr, tokenColor(ColorToken::textSecondary).gobj());
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
}

}  // namespace velmo
