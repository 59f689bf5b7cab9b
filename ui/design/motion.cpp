/*
 * Turns four tabled springs and a few fixed timings into the animations, transitions and layer
 * springs that views ask for. A `Motion` holds nothing but an enumerator, which picks its row in
 * the table. The process-wide settings live in one object, and most choices that depend on reduced
 * motion go through `isReduced`, which joins the caller's flag with that object. For layers,
 * `layerSpring` fixes the constants and the duration up front, and `LayerSpring::value` later
 * evaluates the same closed formula from them.
 */
#include "ui/design/motion.hpp"

#include <cmath>
#include <numbers>

namespace velmo {
namespace {

// The response is in seconds. A damping fraction of 1 settles without swinging, and a smaller one
// overshoots before it settles.
struct MotionSpring {
    double response;
    double dampingFraction;
    std::string_view styleSheetName;
};

// Indexed by the value of `Motion::Spring` without a range check, so the rows must stay in the
// order of its enumerators, and a new enumerator needs its row at the same position.
constexpr MotionSpring kMotionSprings[] = {
    {0.25, 1.0, "row"},
    {0.35, 0.86, "tray"},
    {0.4, 0.9, "row-to-thread"},
    {0.5, 0.75, "moment"},
};

// The object is built on the first call, so it can be used at any point of start-up. Setter and
// getters share it, and a reference from `settings()` shows later writes.
MotionSettings& motionSettings() noexcept {
    static MotionSettings settings;
    return settings;
}

// Shared by the reduced, exit, fade and short ease-out animations, so a change here moves all
// four.
constexpr double kMotionFadeSeconds = 0.15;
constexpr double kMotionMorphResponse = 0.25;
constexpr double kMotionScaleTransitionStart = 0.98;

// The fixed animations are constants, so each exists once without a guard.
constexpr Animation kMotionReduced = Animation::easeOut(kMotionFadeSeconds);
constexpr Animation kMotionExit = Animation::easeOut(kMotionFadeSeconds);
constexpr Animation kMotionFadeAnimation = Animation::easeOut(kMotionFadeSeconds);
constexpr Animation kMotionHoverOut = Animation::easeOut(Motion::hoverOutDuration);
constexpr Animation kMotionHoverIn = Animation::spring(0.15, 1);
constexpr Animation kMotionPressDown = Animation::spring(0.15, 1);
constexpr Animation kMotionPressUp = Animation::spring(0.25, 1);
constexpr Animation kMotionPulse{TimedAnimation{Animation::kEaseInOutCurve, 1.6, true, true}};
constexpr Animation kMotionSwitchSpring = Animation::spring(0.2, 1);
constexpr Animation kMotionShortEaseOut = Animation::easeOut(kMotionFadeSeconds);
constexpr Animation kMotionLongEaseOut = Animation::easeOut(0.2);

// A plain fade: transparent at the far end, no scale, no move.
constexpr TransitionEdge kMotionFadeEdge{};

// The remaining share of the distance `t` seconds in, for a spring of angular frequency `omega`
// and damping fraction `zeta` that starts with `v0` distances per second toward its target.
double layerSpringRemainder(double omega, double zeta, double v0, double t) noexcept {
    // Swings around the target while it decays. In each of the three cases the factors are chosen
    // so that the remainder is 1 at t = 0 and falls at the rate `v0` there.
    if (zeta < 1) {
        const double dampedOmega = omega * std::sqrt(1 - zeta * zeta);
        return std::exp(-zeta * omega * t) *
               (std::cos(dampedOmega * t) + ((zeta * omega - v0) / dampedOmega) * std::sin(dampedOmega * t));
    }
    // Needs its own formula, since the damped frequency would be 0 here and the cases on both
    // sides divide by a term that vanishes.
    if (zeta == 1) return std::exp(-omega * t) * (1 + (omega - v0) * t);
    const double root = omega * std::sqrt(zeta * zeta - 1);
    const double slow = -zeta * omega + root;
    const double fast = -zeta * omega - root;
    // Splits the motion between a slow and a fast decay: the shares add up to 1, and a · slow + (1
    // − a) · fast equals −v0.
    const double a = (-v0 - fast) / (slow - fast);
    return a * std::exp(slow * t) + (1 - a) * std::exp(fast * t);
}

constexpr double kLayerSpringStep = 0.001;       // seconds between the samples of the settling scan
constexpr double kLayerSpringTolerance = 0.001;  // of the distance
constexpr double kLayerSpringScanResponses = 20;  // every spring of ours has long settled by then

}  // namespace

double LayerSpring::value(double elapsed) const noexcept {
    // The end is tested before the start, so a spring with duration 0 is at its target at once,
    // even at `elapsed` 0. The negated comparisons also send a NaN time to the target.
    if (!(elapsed < duration)) return toValue;
    if (!(elapsed > 0)) return fromValue;
    const double omega = std::sqrt(stiffness / mass);
    // Recovers what `layerSpring` stored: with mass 1, stiffness ω² and damping 2ζω this gives ζ
    // back.
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    // Works in both directions because the distance keeps its sign: from 0 to 100 a remainder of
    // 0.25 gives 75, and from 100 to 0 it gives 25.
    return toValue - (toValue - fromValue) * layerSpringRemainder(omega, zeta, initialVelocity, elapsed);
}

double Motion::angularFrequency() const noexcept { return 2 * std::numbers::pi / response(); }

LayerSpring Motion::layerSpring(std::string_view keyPath, double from, double to, double velocity) const {
    const double omega = angularFrequency();
    LayerSpring spring;
    spring.keyPath = std::string(keyPath);
    // A unit mass reduces the stiffness to ω² and the damping to 2ζω. The row spring, with ω about
    // 25.13, gets roughly 631.7 and 50.3.
    spring.mass = 1;
    spring.stiffness = omega * omega;
    spring.damping = 2 * dampingFraction() * omega;
    spring.fromValue = from;
    spring.toValue = to;
    // Dividing by the signed distance makes a speed toward the target positive: −400 on a move
    // from 0 to −80 gives 5. The threshold also keeps a move of no distance from dividing by zero.
    spring.initialVelocity = std::abs(to - from) < 0.5 ? 0 : velocity / (to - from);
    // The last sample still outside the tolerance ends the spring's motion.
    double settled = 0;
    // The scan runs to its end instead of stopping at the first sample within tolerance, because a
    // swinging spring passes through its target and leaves the tolerance again. For the tray
    // spring that is about 7000 samples on each call. The remainder is 1 at t = 0, so the duration
    // is never 0.
    for (double t = 0; t < kLayerSpringScanResponses * response(); t += kLayerSpringStep) {
        if (std::abs(layerSpringRemainder(omega, dampingFraction(), spring.initialVelocity, t)) >= kLayerSpringTolerance) {
            settled = t + kLayerSpringStep;
        }
    }
    spring.duration = settled;
    return spring;
}

double Motion::response() const noexcept { return kMotionSprings[static_cast<int>(spring_)].response; }

double Motion::dampingFraction() const noexcept { return kMotionSprings[static_cast<int>(spring_)].dampingFraction; }

std::string_view Motion::styleSheetName() const noexcept {
    return kMotionSprings[static_cast<int>(spring_)].styleSheetName;
}

Animation Motion::animation(bool reduced) const noexcept {
    if (isReduced(reduced)) return reducedAnimation();
    return Animation::spring(response(), dampingFraction());
}

Animation Motion::animation(bool appearing, bool reduced) const noexcept {
    return appearing ? animation(reduced) : exit();
}

// Replaces the whole object: a field the caller leaves at its default is reset, not kept.
void Motion::setSettings(const MotionSettings& settings) noexcept { motionSettings() = settings; }

const MotionSettings& Motion::settings() noexcept { return motionSettings(); }

bool Motion::isReduced(bool reduced) noexcept { return reduced || reducesMotion(); }

Motion::Travel Motion::Travel::trayStart(bool reduced) noexcept {
    return {isReduced(reduced) ? 1 : Motion::trayStartScale, 0};
}

Motion::Travel Motion::Travel::trayEnd(bool reduced) noexcept {
    return {isReduced(reduced) ? 1 : Motion::trayEndScale, 0};
}

// The qualifier matters: inside `Travel` a plain `barRise` names this function, not the 8-point
// constant.
Motion::Travel Motion::Travel::barRise(bool reduced) noexcept { return {1, isReduced(reduced) ? 0 : Motion::barRise}; }

const Animation& Motion::reducedAnimation() noexcept { return kMotionReduced; }

const Animation& Motion::exit() noexcept { return kMotionExit; }

const Animation& Motion::fadeAnimation() noexcept { return kMotionFadeAnimation; }

const Animation& Motion::hoverOut() noexcept { return kMotionHoverOut; }

const Animation& Motion::hoverIn() noexcept { return kMotionHoverIn; }

const Animation& Motion::pressDown() noexcept { return kMotionPressDown; }

const Animation& Motion::pressUp() noexcept { return kMotionPressUp; }

const Animation& Motion::pulse() noexcept { return kMotionPulse; }

const Animation& Motion::switchSpring() noexcept { return kMotionSwitchSpring; }

Animation Motion::momentAnimation(bool reduced) noexcept {
    if (isReduced(reduced)) return reducedAnimation();
    // Only the response is stretched and the damping fraction stays, so a slowed spring keeps its
    // shape: a slowdown of 2 turns 0.5 s into 1 s. The reduced ease-out has already returned and
    // is not stretched.
    return Animation::spring(moment.response() * momentSlowdown(), moment.dampingFraction());
}

Animation Motion::morphAnimation(bool reduced) noexcept {
    if (isReduced(reduced)) return reducedAnimation();
    return Animation::spring(kMotionMorphResponse * morphSlowdown(), 1);
}

std::optional<Animation> Motion::morphAnimationOrNone(bool reduced) noexcept {
    if (isReduced(reduced)) return std::nullopt;
    // Motion is known not to be reduced here, so this yields the spring and not the ease-out.
    return morphAnimation(reduced);
}

Animation Motion::hover(bool hovering, bool reduced) noexcept {
    // Decided before reduced motion is looked at, so leaving eases out the same way in both cases.
    if (!hovering) return hoverOut();
    return isReduced(reduced) ? reducedAnimation() : hoverIn();
}

Animation Motion::press(bool pressed) noexcept { return pressed ? pressDown() : pressUp(); }

std::optional<Animation> Motion::hoverOut(bool reduced) noexcept {
    if (reduced) return std::nullopt;
    return hoverOut();
}

std::optional<Animation> Motion::exit(bool reduced) noexcept {
    if (reduced) return std::nullopt;
    return exit();
}

Animation Motion::easeOut(bool isShort) noexcept {
    return isShort ? kMotionShortEaseOut : kMotionLongEaseOut;
}

Animation Motion::linear(double seconds) noexcept { return Animation::linear(seconds); }

std::optional<Animation> Motion::optionalEaseOut(bool reduced) noexcept {
    if (isReduced(reduced)) return std::nullopt;
    return Animation::easeOut(0.3);
}

std::optional<Animation> Motion::optionalRow(bool reduced) noexcept {
    if (isReduced(reduced)) return std::nullopt;
    return row.animation(false);
}

ContentTransition Motion::contentTransition(bool reduced) noexcept {
    return isReduced(reduced) ? ContentTransition::opacity : ContentTransition::interpolate;
}

ContentTransition Motion::contentTransitionOrNone(bool reduced) noexcept {
    return isReduced(reduced) ? ContentTransition::none : ContentTransition::interpolate;
}

Transition Motion::riseTransition(bool reduced) noexcept {
    if (isReduced(reduced)) return {kMotionFadeEdge, kMotionFadeEdge};
    // A fresh edge is already transparent, at full scale and in place, so only the field that
    // should differ is set. The offset counts downwards, which makes a positive value start below.
    TransitionEdge insertion;
    insertion.offsetY = barRise;
    return {insertion, kMotionFadeEdge};
}

Transition Motion::scaleTransition(bool reduced) noexcept {
    if (isReduced(reduced)) return {kMotionFadeEdge, kMotionFadeEdge};
    TransitionEdge insertion;
    insertion.scale = kMotionScaleTransitionStart;
    return {insertion, kMotionFadeEdge};
}

Transition Motion::trayTransition(bool reduced, UnitPoint anchor) noexcept {
    TransitionEdge insertion;
    TransitionEdge removal;
    if (isReduced(reduced)) {
        // Only the insertion carries its own animation. The removal has none, here and below, and
        // so moves with the animation of the change that caused it.
        insertion.animation = reducedAnimation();
        return {insertion, removal};
    }
    // Reduced motion has been ruled out above, so the calls pass false. The anchor goes on both
    // edges so that the tray grows from and shrinks to the same point.
    insertion.scale = Travel::trayStart(false).scale;
    insertion.anchor = anchor;
    insertion.animation = tray.animation(false);
    removal.scale = Travel::trayEnd(false).scale;
    removal.anchor = anchor;
    return {insertion, removal};
}

}  // namespace velmo
