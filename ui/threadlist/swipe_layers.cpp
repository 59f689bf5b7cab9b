/*
 * Keeps the drawing state of one swiped row and works out where its parts go. `beginSwipe` sets up
 * the layers, `placeSwipe` moves them, and `flingSwipe` or `settleSwipe` starts a spring or, with
 * reduced motion, a fade. `tick` retires finished motions, and `frame` reads the state for
 * drawing. While a spring runs, the stored offset is already the target, and the spring gives the
 * offset shown.
 */
#include "ui/threadlist/swipe_layers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo {

namespace {

// The action picture's measures, in points.
constexpr double kSwipeActionInset = 16;
constexpr double kSwipeActionIcon = 16;
// Measured from the icon's left edge: 16 for the icon and a gap of 8.
constexpr double kSwipeActionLabelStart = 24;
constexpr std::string_view kSwipeTranslationKey = "transform.translation.x";

}  // namespace

// At exactly 0 the picture already shown stays, so a row passing its rest position does not lose
// it.
std::optional<RowSwipeAction> SwipeGeometry::side(double offset, std::optional<RowSwipeAction> shown) noexcept {
    if (offset > 0) return RowSwipeAction::archive;
    if (offset < 0) return RowSwipeAction::snooze;
    return shown;
}

// The strip is as large as the card and sits beside it. For a card from 8 to 392 at offset -100 it
// starts at 292.
Rect SwipeGeometry::uncoveredStrip(RowSwipeAction side, double offset, Rect card) noexcept {
    const double x = side == RowSwipeAction::snooze ? card.origin.x + card.size.width : card.origin.x - card.size.width;
    return Rect{{x + offset, card.origin.y}, card.size};
}

std::string_view SwipeGeometry::label(RowSwipeAction action) noexcept {
    return action == RowSwipeAction::archive ? "Archive" : "Later";
}

// For a snooze, a card from 8 to 392 and a label 30.2 wide (rounded up to 31) put the icon at 321
// and the label at 345, ending 16 before the card's edge.
SwipeGeometry::ActionPlacement SwipeGeometry::actionPlacement(RowSwipeAction action, Rect card, double rowHeight,
                                                              double labelWidth) noexcept {
    const double width = std::ceil(std::max(0.0, labelWidth));
    const double x = action == RowSwipeAction::archive
                         ? card.origin.x + kSwipeActionInset
                         : card.origin.x + card.size.width - kSwipeActionInset - (kSwipeActionLabelStart + width);
    ActionPlacement placed;
    placed.icon = Rect{{x, rowHeight / 2 - kSwipeActionIcon / 2}, {kSwipeActionIcon, kSwipeActionIcon}};
    placed.labelX = x + kSwipeActionLabelStart;
    placed.labelClip = Rect{{x + kSwipeActionLabelStart - 1, 0}, {width + 2, rowHeight}};
    return placed;
}

SwipeRowState::SwipeRowState(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

void SwipeRowState::beginSwipe(const ThreadID& thread) {
    swipeThread_ = thread;
    // A row caught in motion keeps its layers and its picture.
    if (layers_) return;
    layers_ = Layers{};
    callbacks_.renderRow();
}

double SwipeRowState::presentedOffset(double now) const {
    if (!layers_) return 0;
    if (spring_) return spring_->spring.value(now - spring_->start);
    return layers_->offset;
}

double SwipeRowState::freezeSwipe() {
    if (!layers_) return 0;
    // Read before the spring is dropped; afterwards the row would jump to the spring's target.
    const double offset = presentedOffset(callbacks_.now());
    ++layers_->generation;
    spring_.reset();
    placeSwipe(offset, layers_->isArmed);
    return offset;
}

void SwipeRowState::placeSwipe(double offset, bool armed) {
    if (!layers_) return;
    layers_->isArmed = armed;
    layers_->offset = offset;
    const auto side = SwipeGeometry::side(offset, layers_->shownAction);
    // Dragging calls this again and again, so a picture is made just when the side or the fill
    // changes.
    if (side && (side != layers_->shownAction || armed != layers_->shownFilled)) {
        layers_->shownAction = side;
        layers_->shownFilled = armed;
        callbacks_.makeActionPicture(*side, armed);
    }
    callbacks_.redraw();
}

void SwipeRowState::startFade(std::optional<Layers> from) {
    if (!from) return;
    fade_ = Fade{callbacks_.now(), *from};
    callbacks_.startTicking();
    callbacks_.redraw();
}

void SwipeRowState::flingSwipe(bool reduceMotion, double target, double velocity) {
    if (!layers_) return;
    const std::uint64_t generation = ++layers_->generation;
    if (reduceMotion) {
        spring_.reset();
        // Copied first, because `endSwipe` below destroys the layers the fade starts from.
        const Layers before = *layers_;
        if (target != 0) {
            layers_->isHidden = true;
        } else {
            endSwipe();
        }
        startFade(before);
        return;
    }
    const double from = presentedOffset(callbacks_.now());
    spring_.reset();
    // Storing the target now lets the row rest there when `tick` drops the spring.
    placeSwipe(target, layers_->isArmed);
    spring_ = Spring{Motion::row.layerSpring(kSwipeTranslationKey, from, target, velocity), callbacks_.now(),
                     generation, false};
    callbacks_.startTicking();
}

void SwipeRowState::settleSwipe(bool reduceMotion, double velocity) {
    if (!layers_) {
        endSwipe();
        return;
    }
    // A new generation keeps an earlier motion from ending these layers.
    const std::uint64_t generation = ++layers_->generation;
    if (reduceMotion) {
        const Layers before = *layers_;
        endSwipe();
        startFade(before);
        return;
    }
    const double from = presentedOffset(callbacks_.now());
    spring_.reset();
    placeSwipe(0, layers_->isArmed);
    spring_ = Spring{Motion::row.layerSpring(kSwipeTranslationKey, from, 0, velocity), callbacks_.now(), generation,
                     true};
    callbacks_.startTicking();
}

// A running fade is left alone, and a row without layers is not rendered again.
void SwipeRowState::endSwipe() {
    swipeThread_.reset();
    if (!layers_) return;
    layers_.reset();
    spring_.reset();
    callbacks_.renderRow();
}

void SwipeRowState::tick() {
    const double now = callbacks_.now();
    if (fade_ && now - fade_->start >= kReducedMotionFade) fade_.reset();
    if (spring_ && now - spring_->start >= spring_->spring.duration) {
        // Copied, since the next line clears the spring.
        const Spring done = *spring_;
        spring_.reset();
        // Only the latest motion of layers still standing ends them.
        if (done.endsLayers && layers_ && layers_->generation == done.generation) endSwipe();
    }
    callbacks_.redraw();
}

SwipeRowState::Frame SwipeRowState::frame() const {
    const double now = callbacks_.now();
    Frame shown;
    if (layers_) {
        shown.hasLayers = true;
        shown.offset = presentedOffset(now);
        shown.isArmed = layers_->isArmed;
        shown.action = layers_->shownAction;
        shown.isHidden = layers_->isHidden;
    }
    if (fade_) {
        const double progress = std::clamp((now - fade_->start) / kReducedMotionFade, 0.0, 1.0);
        // A finished fade is not shown even before `tick` has dropped it.
        if (progress < 1) {
            shown.fadingFrom = fade_->from;
            shown.fadingOpacity = 1 - progress;
        }
    }
    return shown;
}

}  // namespace velmo
