#pragma once
#include "app/gtk/single_child_widget.hpp"

namespace velmo {

// Gives its child at most `cap` points of its width (never less than the child's minimum), placed
// at the leading edge or centred, and measures the child's height for that width, so wrapped text
// wraps at the cap. Main thread only.
class CappedWidth : public SingleChildWidget {
public:
    enum class Placement { leading, centred };

    CappedWidth(double cap, Placement placement);

    [[nodiscard]] double cap() const noexcept { return cap_; }
    // With it, the child is never given less than its natural width up to the cap, so only a
    // child wider than the cap is cut.
    void setHoldsNaturalWidth(bool holds);

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    // The child's width within `available` points (none: as wide as it likes, up to the cap).
    [[nodiscard]] int childWidth(int available) const;

    double cap_;
    Placement placement_;
    bool holdsNatural_ = false;
};

}  // namespace velmo
