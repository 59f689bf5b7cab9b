#pragma once
// How the tour's coach moves between two looks, worked out without the toolkit: the hole and the
// card glide from one target to the next on the tray spring, the veil and ring fade in and out,
// and with reduced motion the hole jumps while the ring and the card cross-fade in place. The
// coach view feeds it each new look and the frame clock's time and draws what it gives back.
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/design/animation.hpp"
#include "ui/design/geometry.hpp"
#include "ui/onboarding/tour_coach_look.hpp"

namespace velmo {

// One number of a drawing on its way to a target. The first frame after a move starts its
// clock, so a move made long after the last frame does not jump ahead.
class TourMotionValue {
public:
    TourMotionValue() noexcept : TourMotionValue(0) {}
    explicit TourMotionValue(double value) noexcept : value_(value), from_(value), target_(value) {}

    // Sets off from the value shown toward `target`; without an animation it lands at once.
    void moveTo(double target, const std::optional<Animation>& animation) noexcept;
    // The target moved on its own (a window change): a running move goes on toward it from the
    // value shown, with its own animation; a value at rest lands on it.
    void follow(double target) noexcept;
    void land(double target) noexcept { moveTo(target, std::nullopt); }
    // The value at `seconds` on the frame clock.
    void advanceTo(double seconds) noexcept;

    [[nodiscard]] double value() const noexcept { return value_; }
    [[nodiscard]] double target() const noexcept { return target_; }
    [[nodiscard]] bool isMoving() const noexcept { return animation_.has_value(); }

private:
    double value_;
    double from_;
    double target_;
    std::optional<Animation> animation_{};
    std::optional<double> startedAt_{};
};

// The ring round the hole as drawn in one frame.
struct TourHighlightFrame {
    Rect frame{};
    double opacity = 1;

    bool operator==(const TourHighlightFrame&) const = default;
};

// A card on its way out while the next step's card cross-fades in, with reduced motion.
struct TourLeavingCard {
    TourStep step{};
    Rect frame{};
    double opacity = 1;

    bool operator==(const TourLeavingCard&) const = default;
};

// What the coach draws in one frame.
struct TourCoachFrame {
    double veilOpacity = 0;
    Rect hole{};  // the veil's hole as drawn
    // The rings, the shown one last; during a reduced cross-fade the leaving one comes first.
    std::vector<TourHighlightFrame> highlights{};
    Point cardOrigin{};
    double cardOpacity = 0;
    std::optional<TourLeavingCard> leavingCard{};

    bool operator==(const TourCoachFrame&) const = default;
};

class TourCoachMotion {
public:
    // The look to go to and the card's size in it. A change of the shown step moves on the tray
    // spring (reduced: a short ease-out, and the ring and card cross-fade instead of moving); the
    // veil and ring fade as they show or hide (reduced: at once). The first look lands at once.
    void show(const TourCoachLook& look, Size card, bool reduced);
    void advanceTo(double seconds);

    [[nodiscard]] TourCoachFrame frame() const;
    [[nodiscard]] bool isMoving() const noexcept;
    // What the click rule tests against while the veil shows: the hole and the card where they
    // are drawn now, so that a glide takes its region with it. None once the veil is to hide.
    [[nodiscard]] std::optional<TourVeilRegion> region() const;
    // Counts the cross-fades begun, so the view knows when to fill its leaving card anew.
    [[nodiscard]] std::uint64_t leavingCardGeneration() const noexcept { return leavingGeneration_; }

private:
    struct MovingRect {
        TourMotionValue x, y, width, height;

        void moveTo(const Rect& target, const std::optional<Animation>& animation) noexcept;
        void follow(const Rect& target) noexcept;
        void advanceTo(double seconds) noexcept;
        [[nodiscard]] Rect value() const noexcept;
        [[nodiscard]] bool isMoving() const noexcept;
    };
    struct FadingRing {
        Rect frame{};
        TourMotionValue opacity{1};
    };

    void showHole(const TourCoachLook& look, bool stepChanged, bool reduced, const Animation& stepMove);
    void showCard(const TourCoachLook& look, bool stepChanged, bool reduced, const Animation& stepMove);

    std::optional<TourCoachLook> shown_{};
    Size card_{};
    TourMotionValue veil_{0};
    MovingRect hole_{};
    // With reduced motion the ring belongs to its target: a new target fades in a new ring.
    std::optional<TourTarget> ringTarget_{};
    std::optional<FadingRing> leavingRing_{};
    TourMotionValue ringOpacity_{0};
    TourMotionValue cardX_{0}, cardY_{0};
    TourMotionValue cardOpacity_{0};
    std::optional<TourLeavingCard> leaving_{};
    TourMotionValue leavingOpacity_{0};
    std::uint64_t leavingGeneration_ = 0;
};

}  // namespace velmo
