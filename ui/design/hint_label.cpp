/*
 * Places a hover hint beside its source, limited horizontally only.
 */
#include "ui/design/hint_label.hpp"

#include <algorithm>

namespace velmo {

Point HoverHintPlacement::origin(const Rect& source, HorizontalEdge edge, Size label, double containerWidth) noexcept {
    const double minX = source.origin.x;
    const double maxX = source.origin.x + source.size.width;
    const double wanted = edge == HorizontalEdge::trailing ? maxX + gap : minX - gap - label.width;
    const double upper = containerWidth - label.width - margin;
    // With a 100-wide label in 400, upper is 292, so a wanted 396 becomes 292. Testing upper first
    // lets the leading margin win in narrow containers.
    const double x = upper <= margin ? margin : std::min(upper, std::max(margin, wanted));
    const double midY = source.origin.y + source.size.height / 2;
    return {x, midY - label.height / 2};
}

}  // namespace velmo
