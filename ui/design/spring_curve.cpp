/*
 * Evaluates a damped spring in closed form, so any time can be asked for directly, without
 * stepping.
 */
#include "ui/design/spring_curve.hpp"

#include <cmath>
#include <numbers>

namespace velmo {
namespace {

double springAngularFrequency(double response) noexcept { return 2 * std::numbers::pi / response; }

}  // namespace

double SpringCurve::value(double time) const noexcept {
    // The negated test also catches NaN, which compares false.
    if (!(time > 0)) return 0;
    const double omega = springAngularFrequency(response);
    const double zeta = dampingFraction;
    const double decay = std::exp(-zeta * omega * time);
    // Must come before dampedOmega, which would be 0 at a damping of 1 and then divide below.
    if (zeta >= 1) return 1 - (1 + omega * time) * decay;
    const double dampedOmega = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * ((zeta * omega / dampedOmega) * std::sin(dampedOmega * time) + std::cos(dampedOmega * time));
}

double SpringCurve::arrival() const noexcept {
    if (dampingFraction >= 1) return response;
    const double omega = springAngularFrequency(response);
    const double dampedOmega = omega * std::sqrt(1 - dampingFraction * dampingFraction);
    // The first positive root of value(t) = 1; for gentle, (3.142 - 0.723) / 4.156, about 0.58 s.
    return (std::numbers::pi - std::atan2(dampedOmega, omega * dampingFraction)) / dampedOmega;
}

double SpringCurve::settlingTime() const noexcept {
    return std::log(1000.0) / (dampingFraction * springAngularFrequency(response));
}

}  // namespace velmo
