/*
 * Lets the base class measure the child and then swaps the vertical baselines for the capitals'
 * guide, leaving the sizes as they were.
 */
#include "app/design/cap_height_aligned.hpp"

#include <cmath>

#include "app/design/text_fonts.hpp"

namespace velmo {

CapHeightAligned::CapHeightAligned(const TextStyle& style, std::optional<TextStyle> relativeTo)
    : style_(style), relativeTo_(relativeTo) {}

void CapHeightAligned::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    // Baselines belong to the vertical measure only, and an empty wrapper has no text to line up.
    if (orientation != Gtk::Orientation::VERTICAL || child() == nullptr) return;
    CapHeightAlignment alignment{capHeight(style_), std::nullopt};
    if (relativeTo_) {
        // Without a text baseline of its own the view has nothing to move.
        if (naturalBaseline < 0) return;
        alignment.otherCapHeight = capHeight(*relativeTo_);
    }
    // Baselines are whole points, so the guide is rounded: with no second style, a height of 40
    // and a cap height of 15 give 27.5, reported as 28.
    const auto guide = [&](int height, int baseline) {
        return static_cast<int>(std::lround(alignment.guide(height, baseline)));
    };
    minimumBaseline = guide(minimum, minimumBaseline);
    naturalBaseline = guide(natural, naturalBaseline);
}

void CapHeightAligned::size_allocate_vfunc(int width, int height, int) {
    SingleChildWidget::size_allocate_vfunc(width, height, -1);
}

}  // namespace velmo
