/*
 * Turns the shake's phase into a sideways offset that depends on the fraction of the phase and not
 * on the shakes already done.
 */
#include "ui/trays/drop_shake.hpp"

#include <cmath>
#include <numbers>

namespace velmo {

double DropShake::offset() const noexcept {
    // A whole phase gives fraction 0 and so no offset. Phase 2.125 gives 0.125, and sin(π/2) · 3 ·
    // 0.875 = 2.625.
    const double fraction = phase - std::floor(phase);
    return std::sin(4 * std::numbers::pi * fraction) * travel * (1 - fraction);
}

}  // namespace velmo
