#include "ui/design/list_states.hpp"

#include "ui/design/motion.hpp"

namespace velmo {

SkeletonRow SkeletonRow::at(int index) noexcept {
    const auto i = static_cast<std::size_t>(index);
    return SkeletonRow{firstLineWidths[i % firstLineWidths.size()], secondLineWidths[i], 1 - index / 9.0};
}

SkeletonPhase SkeletonPhase::afterWait(bool reduced) noexcept { return SkeletonPhase{true, !Motion::isReduced(reduced)}; }

StampLanding::Look StampLanding::look(bool reduced) const noexcept {
    if (hasLanded()) return Look{};
    return Look{Motion::isReduced(reduced) ? 1 : Motion::stampStartScale, 0};
}

std::optional<Animation> StampLanding::appear(bool reduced) noexcept {
    if (hasLanded()) return std::nullopt;
    hasLanded_ = true;
    return Motion::momentAnimation(reduced);
}

}  // namespace velmo
