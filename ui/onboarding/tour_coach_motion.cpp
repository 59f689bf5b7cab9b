#include "ui/onboarding/tour_coach_motion.hpp"

#include <algorithm>

#include "ui/design/motion.hpp"

namespace velmo {
namespace {

// The veil and ring fade in and out this way as they show and hide.
constexpr Animation kVeilFade = Animation::easeOut(0.15);

// A spring overshoots; an opacity cannot.
double clampedOpacity(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

void TourMotionValue::moveTo(double target, const std::optional<Animation>& animation) noexcept {
    startedAt_.reset();
    if (!animation || target == value_) {
        animation_.reset();
        value_ = from_ = target_ = target;
        return;
    }
    from_ = value_;
    target_ = target;
    animation_ = animation;
}

void TourMotionValue::follow(double target) noexcept {
    if (target == target_) return;
    if (animation_) {
        const Animation running = *animation_;
        moveTo(target, running);
    } else {
        land(target);
    }
}

void TourMotionValue::advanceTo(double seconds) noexcept {
    if (!animation_) return;
    if (!startedAt_) startedAt_ = seconds;
    const double elapsed = seconds - *startedAt_;
    if (animation_->isComplete(elapsed)) {
        value_ = target_;
        animation_.reset();
        startedAt_.reset();
        return;
    }
    value_ = from_ + (target_ - from_) * animation_->progress(elapsed);
}

void TourCoachMotion::MovingRect::moveTo(const Rect& target, const std::optional<Animation>& animation) noexcept {
    x.moveTo(target.origin.x, animation);
    y.moveTo(target.origin.y, animation);
    width.moveTo(target.size.width, animation);
    height.moveTo(target.size.height, animation);
}

void TourCoachMotion::MovingRect::follow(const Rect& target) noexcept {
    x.follow(target.origin.x);
    y.follow(target.origin.y);
    width.follow(target.size.width);
    height.follow(target.size.height);
}

void TourCoachMotion::MovingRect::advanceTo(double seconds) noexcept {
    x.advanceTo(seconds);
    y.advanceTo(seconds);
    width.advanceTo(seconds);
    height.advanceTo(seconds);
}

Rect TourCoachMotion::MovingRect::value() const noexcept {
    return Rect{{x.value(), y.value()}, {width.value(), height.value()}};
}

bool TourCoachMotion::MovingRect::isMoving() const noexcept {
    return x.isMoving() || y.isMoving() || width.isMoving() || height.isMoving();
}

void TourCoachMotion::show(const TourCoachLook& look, Size card, bool reduced) {
    if (!shown_) {
        // The coach comes with its first look in place; only later changes move.
        veil_.land(look.showsHighlight ? 1 : 0);
        hole_.moveTo(look.hole, std::nullopt);
        ringOpacity_.land(1);
        if (look.showsHighlight) ringTarget_ = look.target->target;
        cardX_.land(look.cardOrigin.x);
        cardY_.land(look.cardOrigin.y);
        cardOpacity_.land(look.step ? 1 : 0);
        shown_ = look;
        card_ = card;
        return;
    }
    const bool stepChanged = shown_->step != look.step;
    const Animation stepMove = Motion::tray.animation(reduced);
    showHole(look, stepChanged, reduced, stepMove);
    showCard(look, stepChanged, reduced, stepMove);
    shown_ = look;
    card_ = card;
}

void TourCoachMotion::showHole(const TourCoachLook& look, bool stepChanged, bool reduced, const Animation& stepMove) {
    const bool was = shown_->showsHighlight;
    const bool now = look.showsHighlight;
    if (now) {
        const Rect before = hole_.value();
        const bool wasUnseen = veil_.value() == 0 && veil_.target() == 0;
        if (wasUnseen || reduced) {
            // A veil that was gone opens where its target is; a reduced one jumps there.
            hole_.moveTo(look.hole, std::nullopt);
        } else if (stepChanged) {
            hole_.moveTo(look.hole, stepMove);
        } else {
            hole_.follow(look.hole);
        }
        const TourTarget target = look.target->target;
        const bool crossFades = reduced && was && stepChanged && ringTarget_ && *ringTarget_ != target;
        if (crossFades) {
            // A reduced ring belongs to its target: the old one fades out where it was as the
            // new one fades in.
            leavingRing_ = FadingRing{.frame = before};
            leavingRing_->opacity.moveTo(0, stepMove);
            ringOpacity_.land(0);
            ringOpacity_.moveTo(1, stepMove);
        } else if (!leavingRing_ || ringTarget_ != target) {
            // A cross-fade under way goes on while its step is only laid out anew.
            leavingRing_.reset();
            ringOpacity_.land(1);
        }
        ringTarget_ = target;
    }
    // A hiding veil keeps its hole where it was while it fades.
    if (now != was) veil_.moveTo(now ? 1 : 0, reduced ? std::nullopt : std::optional(kVeilFade));
    if (!now) ringTarget_.reset();
}

void TourCoachMotion::showCard(const TourCoachLook& look, bool stepChanged, bool reduced, const Animation& stepMove) {
    const bool had = shown_->step.has_value();
    const bool has = look.step.has_value();
    const Point to = look.cardOrigin;
    if (had && has && stepChanged && reduced) {
        // Each step has a card of its own with reduced motion: the last one fades where it was.
        leaving_ = TourLeavingCard{.step = *shown_->step,
                                   .frame = Rect{{cardX_.value(), cardY_.value()}, {shown_->cardWidth, card_.height}}};
        leavingOpacity_.land(cardOpacity_.value());
        leavingOpacity_.moveTo(0, stepMove);
        ++leavingGeneration_;
        cardX_.land(to.x);
        cardY_.land(to.y);
        cardOpacity_.land(0);
        cardOpacity_.moveTo(1, stepMove);
    } else if (had && has && stepChanged) {
        cardX_.moveTo(to.x, stepMove);
        cardY_.moveTo(to.y, stepMove);
    } else if (has && !had) {
        cardX_.land(to.x);
        cardY_.land(to.y);
        cardOpacity_.moveTo(1, stepMove);
    } else if (had && !has) {
        cardOpacity_.moveTo(0, stepMove);
    } else if (has) {
        // The same step re-laid (a measured card, a moved target): a glide under way heads for
        // the new place, a card at rest goes there at once.
        cardX_.follow(to.x);
        cardY_.follow(to.y);
    }
}

void TourCoachMotion::advanceTo(double seconds) {
    veil_.advanceTo(seconds);
    hole_.advanceTo(seconds);
    ringOpacity_.advanceTo(seconds);
    cardX_.advanceTo(seconds);
    cardY_.advanceTo(seconds);
    cardOpacity_.advanceTo(seconds);
    if (leavingRing_) {
        leavingRing_->opacity.advanceTo(seconds);
        if (!leavingRing_->opacity.isMoving()) leavingRing_.reset();
    }
    if (leaving_) {
        leavingOpacity_.advanceTo(seconds);
        if (!leavingOpacity_.isMoving()) leaving_.reset();
    }
}

TourCoachFrame TourCoachMotion::frame() const {
    TourCoachFrame frame;
    frame.veilOpacity = clampedOpacity(veil_.value());
    frame.hole = hole_.value();
    if (leavingRing_) frame.highlights.push_back({leavingRing_->frame, clampedOpacity(leavingRing_->opacity.value() * veil_.value())});
    const double ring = clampedOpacity(veil_.value() * ringOpacity_.value());
    if (ring > 0) frame.highlights.push_back({frame.hole, ring});
    frame.cardOrigin = Point{cardX_.value(), cardY_.value()};
    frame.cardOpacity = clampedOpacity(cardOpacity_.value());
    if (leaving_) {
        frame.leavingCard = *leaving_;
        frame.leavingCard->opacity = clampedOpacity(leavingOpacity_.value());
    }
    return frame;
}

bool TourCoachMotion::isMoving() const noexcept {
    return veil_.isMoving() || hole_.isMoving() || ringOpacity_.isMoving() || cardX_.isMoving() || cardY_.isMoving() ||
           cardOpacity_.isMoving() || leavingRing_.has_value() || leaving_.has_value();
}

std::optional<TourVeilRegion> TourCoachMotion::region() const {
    if (!shown_ || !shown_->showsHighlight) return std::nullopt;
    return TourVeilRegion{.hole = hole_.value(),
                          .card = Rect{{cardX_.value(), cardY_.value()}, {shown_->cardWidth, card_.height}}};
}

}  // namespace velmo
