#include "ui/design/focus_ring.hpp"

#include "ui/design/spacing.hpp"

namespace velmo {

std::optional<FocusRing::Outline> FocusRing::outline() const noexcept {
    if (!isVisible) return std::nullopt;
    if (isInside) return Outline{0, radius, Stroke::focusRing};
    return Outline{Stroke::focusRing, radius + Stroke::focusRing, Stroke::focusRing};
}

FocusRing FocusRing::forSurface(std::optional<double> focusRadius, bool showsKeyboardFocus) noexcept {
    return FocusRing{focusRadius.value_or(0), showsKeyboardFocus && focusRadius.has_value(), false};
}

}  // namespace velmo
