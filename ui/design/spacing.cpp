/*
 * Builds the dotted stroke on first call and shares it.
 */
#include "ui/design/spacing.hpp"

namespace velmo {

const StrokeStyle& Stroke::dotted() {
    static const StrokeStyle style{1, LineCap::round, LineJoin::miter, 10, {0.001, 4}, 0};
    return style;
}

}  // namespace velmo
