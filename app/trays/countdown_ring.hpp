#pragma once
#include <gtkmm/widget.h>

#include <sigc++/connection.h>

#include "platform/async/clock.hpp"

namespace velmo {

// The small ring that empties as an undo window runs out: a full track in the separator colour
// and, over it, the share of the window still left, from twelve o'clock clockwise. Each time it
// comes on screen it draws the share left at once and then empties in one linear run that ends
// exactly at `to`; later changes of the window are not followed (a new offer makes a new ring).
// The run is drawn at the pace its arc visibly moves, half a device pixel at a time, not on every
// frame of the display: a ring drawn on every frame would keep the whole window drawing for as long
// as an undo is offered. Unheard. Main thread only.
class CountdownRing : public Gtk::Widget {
public:
    CountdownRing(WallTime from, WallTime to, Clock now = systemClock());
    ~CountdownRing() override;
    CountdownRing(const CountdownRing&) = delete;
    CountdownRing& operator=(const CountdownRing&) = delete;

    // The share of the window drawn now, 0 to 1; 1 until it first comes on screen.
    [[nodiscard]] double remaining() const noexcept { return remaining_; }
    // Where the running run ends (0), or the share drawn when none runs; and whether one runs.
    [[nodiscard]] double target() const noexcept { return isRunning() ? 0 : remaining_; }
    [[nodiscard]] bool isRunning() const noexcept { return step_.connected(); }
    [[nodiscard]] WallTime from() const noexcept { return from_; }
    [[nodiscard]] WallTime to() const noexcept { return to_; }
    // The share by which the arc moves half a device pixel at this scale.
    [[nodiscard]] static double visibleStep(int scale) noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void on_map() override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void on_unmap() override;
    // Draws the share left now and waits for the next visible step, until the ring is empty.
    void advance();

    WallTime from_;
    WallTime to_;
    Clock now_;
    // The run: from `startShare` when the ring came on screen at `shownAt`, to 0 over `seconds`.
    WallTime shownAt_{};
    double startShare_ = 1;
    double seconds_ = 0;
    double remaining_ = 1;
    sigc::connection step_;
};

// Draws the ring centred in a `width` × `height` area: the track and, over it, `remaining` of the
// circle (held to 0 … 1) from twelve o'clock clockwise. The countdown and pictures of it share it.
void drawCountdownRing(const Glib::RefPtr<Gtk::Snapshot>& snapshot, double width, double height, double remaining);

}  // namespace velmo
