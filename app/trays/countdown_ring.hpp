#pragma once
#include <gtkmm/widget.h>

#include <memory>

#include "platform/async/clock.hpp"

namespace velmo {

class FrameAnimator;

// The small ring that empties as an undo window runs out: a full track in the separator colour
// and, over it, the share of the window still left, from twelve o'clock clockwise. Each time it
// comes on screen it draws the share left at once and then empties in one linear animation that
// ends exactly at `to`: no timer, and later changes of the window are not followed (a new offer
// makes a new ring). Unheard. Main thread only.
class CountdownRing : public Gtk::Widget {
public:
    CountdownRing(WallTime from, WallTime to, Clock now = systemClock());
    ~CountdownRing() override;
    CountdownRing(const CountdownRing&) = delete;
    CountdownRing& operator=(const CountdownRing&) = delete;

    // The share of the window drawn now, 0 to 1; 1 until it first comes on screen.
    [[nodiscard]] double remaining() const noexcept;
    // Where the running animation ends (0), and whether it runs.
    [[nodiscard]] double target() const noexcept;
    [[nodiscard]] bool isRunning() const noexcept;
    [[nodiscard]] WallTime from() const noexcept { return from_; }
    [[nodiscard]] WallTime to() const noexcept { return to_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void on_map() override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    WallTime from_;
    WallTime to_;
    Clock now_;
    std::unique_ptr<FrameAnimator> remaining_;
};

}  // namespace velmo
