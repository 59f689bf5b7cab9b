#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "ui/design/animation.hpp"
#include "ui/design/geometry.hpp"
#include "ui/design/timing_curve.hpp"

namespace velmo {

// The process-wide motion settings, taken from the launch options.
struct MotionSettings {
    // Every motion that honours reduced motion behaves as reduced, whatever a view says.
    bool reducesMotion = false;
    // Multiplies the response of the morphing-icon spring.
    double morphSlowdown = 1;
    // Multiplies the response of the moment spring.
    double momentSlowdown = 1;

    bool operator==(const MotionSettings&) const = default;
};

// How changing text and numbers change.
enum class ContentTransition { interpolate, opacity, none };

// One side of a transition: the placement an inserted view starts from, or a removed one ends at.
struct TransitionEdge {
    double opacity = 0;
    double scale = 1;
    UnitPoint anchor{};   // the point that stays put while the scale changes
    double offsetY = 0;   // points, downwards
    // When set, this side moves with it instead of with the change's own animation.
    std::optional<Animation> animation{};

    bool operator==(const TransitionEdge&) const = default;
};

// How a view appears (insertion) and disappears (removal).
struct Transition {
    TransitionEdge insertion;
    TransitionEdge removal;

    bool operator==(const Transition&) const = default;
};

// A spring on one number of a layer (a swiping row's offset, its opacity) that starts with the
// finger's speed: mass, stiffness and damping as a physical spring has them.
struct LayerSpring {
    std::string keyPath;  // which property of the layer it moves
    double mass = 1;
    double stiffness = 0;
    double damping = 0;
    double fromValue = 0;
    double toValue = 0;
    // In distances per second: the finger's speed divided by the distance to travel.
    double initialVelocity = 0;
    // Seconds until the spring stays within 0.1 % of the distance of its target.
    double duration = 0;

    // The value `elapsed` seconds after the start; the target from `duration` on.
    [[nodiscard]] double value(double elapsed) const noexcept;

    bool operator==(const LayerSpring&) const = default;
};

// The named motions of the interface: four springs, the fixed animations beside them, the
// travels and transitions built from them. Views pass the system's reduce-motion setting as
// `reduced`; the process-wide switch forces it everywhere. Everything is used on the main thread.
class Motion {
public:
    static const Motion row;
    static const Motion tray;
    static const Motion rowToThread;
    static const Motion moment;

    [[nodiscard]] double response() const noexcept;
    [[nodiscard]] double dampingFraction() const noexcept;
    // 2π ÷ the response: the undamped spring's angular frequency, radians per second.
    [[nodiscard]] double angularFrequency() const noexcept;
    // This spring on a layer's property from one value to another, starting at `velocity` (the
    // property's units per second). A move shorter than half a unit starts at rest, since the
    // velocity divided by so short a distance would fling it.
    [[nodiscard]] LayerSpring layerSpring(std::string_view keyPath, double from, double to,
                                          double velocity) const;
    // The spring's name in the token style sheet.
    [[nodiscard]] std::string_view styleSheetName() const noexcept;

    // This spring, or `reducedAnimation()` when motion is reduced.
    [[nodiscard]] Animation animation(bool reduced) const noexcept;
    // Appearing as `animation(reduced)`; disappearing always `exit()`, reduced or not.
    [[nodiscard]] Animation animation(bool appearing, bool reduced) const noexcept;

    // Written once at start, before the first window, and only read afterwards.
    static void setSettings(const MotionSettings& settings) noexcept;
    [[nodiscard]] static const MotionSettings& settings() noexcept;
    [[nodiscard]] static bool reducesMotion() noexcept { return settings().reducesMotion; }
    [[nodiscard]] static double morphSlowdown() noexcept { return settings().morphSlowdown; }
    [[nodiscard]] static double momentSlowdown() noexcept { return settings().momentSlowdown; }
    // The view's flag or the process-wide switch.
    [[nodiscard]] static bool isReduced(bool reduced) noexcept;

    // The geometric part of an appearing element: its scale and the points it moves upward.
    struct Travel {
        double scale = 1;
        double rise = 0;

        static const Travel none;
        [[nodiscard]] static Travel trayStart(bool reduced) noexcept;
        [[nodiscard]] static Travel trayEnd(bool reduced) noexcept;
        [[nodiscard]] static Travel barRise(bool reduced) noexcept;

        bool operator==(const Travel&) const = default;
    };

    // The fixed animations, each one shared constant.
    [[nodiscard]] static const Animation& reducedAnimation() noexcept;  // ease-out, 0.15 s
    [[nodiscard]] static const Animation& exit() noexcept;              // ease-out, 0.15 s
    [[nodiscard]] static const Animation& fadeAnimation() noexcept;     // ease-out, 0.15 s, never reduced
    [[nodiscard]] static const Animation& hoverOut() noexcept;          // ease-out, 0.12 s
    [[nodiscard]] static const Animation& hoverIn() noexcept;
    [[nodiscard]] static const Animation& pressDown() noexcept;
    [[nodiscard]] static const Animation& pressUp() noexcept;
    [[nodiscard]] static const Animation& pulse() noexcept;  // ease-in-out, 1.6 s, forever and back
    [[nodiscard]] static const Animation& switchSpring() noexcept;

    // The moment spring with its response times the moment slowdown.
    [[nodiscard]] static Animation momentAnimation(bool reduced) noexcept;
    // The morphing-icon spring with its response times the morph slowdown; the second form gives
    // no animation at all when reduced.
    [[nodiscard]] static Animation morphAnimation(bool reduced) noexcept;
    [[nodiscard]] static std::optional<Animation> morphAnimationOrNone(bool reduced) noexcept;
    // Hovering in moves with `hoverIn()` (reduced: `reducedAnimation()`); hovering out always
    // eases out over 0.12 s.
    [[nodiscard]] static Animation hover(bool hovering, bool reduced) noexcept;
    [[nodiscard]] static Animation press(bool pressed) noexcept;
    // None when the view's own flag is set; the process-wide switch is not consulted.
    [[nodiscard]] static std::optional<Animation> hoverOut(bool reduced) noexcept;
    [[nodiscard]] static std::optional<Animation> exit(bool reduced) noexcept;
    // Ease-out of 0.15 s when short, of 0.2 s otherwise.
    [[nodiscard]] static Animation easeOut(bool isShort) noexcept;
    [[nodiscard]] static Animation linear(double seconds) noexcept;
    // Animations that are left out altogether when motion is reduced.
    [[nodiscard]] static std::optional<Animation> optionalEaseOut(bool reduced) noexcept;
    [[nodiscard]] static std::optional<Animation> optionalRow(bool reduced) noexcept;

    // Interpolation; reduced, a cross-fade or none.
    [[nodiscard]] static ContentTransition contentTransition(bool reduced) noexcept;
    [[nodiscard]] static ContentTransition contentTransitionOrNone(bool reduced) noexcept;
    // Fades in rising from 8 points below; fades out.
    [[nodiscard]] static Transition riseTransition(bool reduced) noexcept;
    // Fades in growing from 0.98 at the centre; fades out.
    [[nodiscard]] static Transition scaleTransition(bool reduced) noexcept;
    // Fades in growing from 0.96 at the anchor with the tray spring; fades out shrinking to 0.98.
    [[nodiscard]] static Transition trayTransition(bool reduced, UnitPoint anchor) noexcept;

    // Row actions and folding run along the snappy curve, which these hold in single precision.
    static constexpr double rowActionDuration = 0.22;
    static constexpr double foldDuration = 0.32;
    static constexpr TimingCurve rowActionCurve{0.2f, 0.9f, 0.3f, 1.0f};
    static constexpr double hoverOutDuration = 0.12;
    static constexpr TimingCurve hoverOutCurve{0.0f, 0.0f, 0.58f, 1.0f};
    // The scales a tray grows from as it appears and shrinks to as it goes.
    static constexpr double trayStartScale = 0.96;
    static constexpr double trayEndScale = 0.98;
    // The scale an appearing stamp starts from.
    static constexpr double stampStartScale = 1.18;
    // Points a bar rises as it appears.
    static constexpr double barRise = 8;

    bool operator==(const Motion&) const = default;

private:
    enum class Spring { row, tray, rowToThread, moment };
    constexpr explicit Motion(Spring spring) noexcept : spring_(spring) {}

    Spring spring_;
};

inline constexpr Motion Motion::row{Motion::Spring::row};
inline constexpr Motion Motion::tray{Motion::Spring::tray};
inline constexpr Motion Motion::rowToThread{Motion::Spring::rowToThread};
inline constexpr Motion Motion::moment{Motion::Spring::moment};
inline constexpr Motion::Travel Motion::Travel::none{1, 0};

}  // namespace velmo
