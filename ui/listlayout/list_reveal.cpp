#include "ui/listlayout/list_reveal.hpp"

#include <algorithm>

namespace velmo::ListReveal {

std::optional<double> scrollTop(const Rect& row, const Rect& visible, double top, double bottom) {
    const double rowTop = row.origin.y;
    const double rowBottom = row.origin.y + row.size.height;
    const double showsTop = std::max(0.0, rowTop - top);
    if (visible.origin.y + top > rowTop) return showsTop;
    if (rowBottom > visible.origin.y + visible.size.height - bottom) {
        // The bottom rests on the covered edge, but never so far that the top goes under the header.
        return std::min(showsTop, rowBottom - (visible.size.height - bottom));
    }
    return std::nullopt;
}

double bottomClearance(int floatingBars) {
    if (floatingBars <= 0) return 0;
    return kFirstBarClearance + kFurtherBarClearance * (floatingBars - 1);
}

}  // namespace velmo::ListReveal
