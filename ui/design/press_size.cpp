/*
 * Computes how far a pressed control shrinks, asking Motion whether motion is reduced.
 */
#include "ui/design/press_size.hpp"

#include <algorithm>

#include "ui/design/motion.hpp"

namespace velmo {

double PressSize::scale() const noexcept { return scale_; }

double PressSize::scale(bool pressed, bool reduced, double width) const noexcept {
    if (!pressed || Motion::isReduced(reduced)) return 1;
    // For the small size the two limits meet at 60 points, since 1 - 3 / 60 = 0.95.
    if (width > 0) return std::max(scale_, 1 - 3 / width);
    return scale_;
}

}  // namespace velmo
