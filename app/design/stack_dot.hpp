#pragma once
#include <gtkmm/widget.h>

#include "ui/design/color_token.hpp"

namespace velmo {

// The small round mark of a stack, in the stack's colour, `Layout::stackDotSize` across. Unheard:
// the text beside it names the stack. Main thread only.
class StackDot : public Gtk::Widget {
public:
    explicit StackDot(ColorToken color);
    ~StackDot() override;

    [[nodiscard]] ColorToken color() const noexcept { return color_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    ColorToken color_;
};

// The small downward chevron of disclosure controls, stroked in a colour over its whole square.
// Unheard. Main thread only.
class ChevronView : public Gtk::Widget {
public:
    ChevronView(ColorToken color, double side);
    ~ChevronView() override;

    // Turns the chevron about its centre, clockwise in degrees: 90 points it left, -90 right.
    void setTurn(double degrees);
    [[nodiscard]] double turn() const noexcept { return turn_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    ColorToken color_;
    double side_;
    double turn_ = 0;
};

}  // namespace velmo
