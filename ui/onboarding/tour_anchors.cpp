/*
 * Keeps one frame per tour target, together with the token of the view that reported it last. A
 * TourAnchor remembers its view's latest measurement, passes it on when the view is measured,
 * appears or changes target, and withdraws it when the view leaves. When the holder of a target
 * leaves, that target has no frame until some view reports again, even if an earlier view is still
 * on screen.
 */
#include "ui/onboarding/tour_anchors.hpp"

#include <atomic>

namespace velmo {

TourAnchors& TourAnchors::shared() {
    // Kept for the life of the process: the anchors of every window and the coach share it.
    static TourAnchors* const instance = new TourAnchors();
    return *instance;
}

TourAnchorOwner TourAnchors::newOwner() noexcept {
    static std::atomic<std::uint64_t> made{0};
    // The increment comes first, so tokens start at 1 and differ from a default-made one.
    return TourAnchorOwner{.value = ++made};
}

void TourAnchors::setFrame(const Rect& frame, TourTarget target, TourAnchorOwner owner) {
    // Written before the early return, since a view that reports the same frame must still become
    // the holder.
    owners_[target] = owner;
    const auto stored = frames_->find(target);
    if (stored != frames_->end() && stored->second == frame) return;
    frames_.edit([&](Frames& frames) { frames[target] = frame; });
}

void TourAnchors::removeFrame(TourTarget target, TourAnchorOwner owner) {
    const auto holder = owners_.find(target);
    if (holder == owners_.end() || holder->second != owner) return;
    owners_.erase(holder);
    frames_.edit([&](Frames& frames) { frames.erase(target); });
}

std::optional<TourAnchors::Anchor> TourAnchors::firstFrame(std::span<const TourTarget> among) const {
    for (const TourTarget target : among) {
        const auto found = frames_->find(target);
        if (found == frames_->end()) continue;
        const Rect& frame = found->second;
        if (frame.size.width > 0 && frame.size.height > 0) return Anchor{.target = target, .frame = frame};
    }
    return std::nullopt;
}

TourAnchor::TourAnchor(std::optional<TourTarget> target, TourAnchors& anchors) : anchors_(anchors), target_(target) {}

TourAnchorOwner TourAnchor::owner() {
    if (!owner_) owner_ = TourAnchors::newOwner();
    return *owner_;
}

void TourAnchor::reportLast() {
    if (target_ && last_) anchors_.setFrame(*last_, *target_, owner());
}

void TourAnchor::frameChanged(const Rect& frame) {
    last_ = frame;
    reportLast();
}

void TourAnchor::appeared() { reportLast(); }

void TourAnchor::disappeared() {
    if (target_) anchors_.removeFrame(*target_, owner());
}

void TourAnchor::setTarget(std::optional<TourTarget> target) {
    if (target == target_) return;
    // Needs the old target, so it runs before the assignment.
    if (target_) anchors_.removeFrame(*target_, owner());
    target_ = target;
    reportLast();
}

}  // namespace velmo
