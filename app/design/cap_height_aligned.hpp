#pragma once
#include <optional>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

// Wraps a view set in `style` and reports, as its baseline, the guide that lines text up by the
// middle of its capitals (`CapHeightAlignment`): a box that aligns its children on baselines then
// centres their capitals. With no second style the guide is the view's centre plus half the cap
// height; with one it is the first text baseline moved by half the two cap heights' difference.
// The cap heights are read from the desktop's fonts on every measure, as fonts may change.
class CapHeightAligned : public SingleChildWidget {
public:
    explicit CapHeightAligned(const TextStyle& style, std::optional<TextStyle> relativeTo = std::nullopt);

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    // The child keeps its own baseline: the guide only places this view among its neighbours.
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    TextStyle style_;
    std::optional<TextStyle> relativeTo_;
};

}  // namespace velmo
