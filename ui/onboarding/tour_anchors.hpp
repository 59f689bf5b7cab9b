#pragma once
// Where the parts of the main window that the tour points at are: each anchoring view reports
// its frame, and the coach highlights the first fitting one. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"
#include "ui/onboarding/tour_step.hpp"

namespace velmo {

// Which anchoring view reported a target. A view takes one once and keeps it for its life, so a
// view that goes cannot remove the frame of one that took its target over.
struct TourAnchorOwner {
    std::uint64_t value = 0;

    bool operator==(const TourAnchorOwner&) const = default;
};

// Frames are window coordinates in points from the window's top left.
class TourAnchors {
public:
    using Frames = std::map<TourTarget, Rect>;

    struct Anchor {
        TourTarget target;
        Rect frame;

        bool operator==(const Anchor&) const = default;
    };

    TourAnchors() = default;
    TourAnchors(const TourAnchors&) = delete;
    TourAnchors& operator=(const TourAnchors&) = delete;

    // The one registry every anchor and the coach use, made on first use.
    [[nodiscard]] static TourAnchors& shared();
    // A token no other view of this process holds.
    [[nodiscard]] static TourAnchorOwner newOwner() noexcept;

    // The last frame reported for each anchored target.
    [[nodiscard]] const Frames& frames() const noexcept { return frames_.get(); }
    // Told when a frame comes, changes or goes; a frame reported again unchanged tells nobody.
    [[nodiscard]] Subscription observeFrames(std::function<void()> observer) { return frames_.subscribe(std::move(observer)); }

    // The owner takes the target over; the frame is stored and announced unless it equals the
    // one stored. Runs at every layout of every anchored view, so a steady layout stays quiet.
    void setFrame(const Rect& frame, TourTarget target, TourAnchorOwner owner);
    // Removes the target's frame, announced even when none was stored, but only while `owner`
    // holds the target: a view that took it over keeps it.
    void removeFrame(TourTarget target, TourAnchorOwner owner);
    // The first of the targets, in the order given, whose frame has a width and a height above
    // zero; none when no target qualifies.
    [[nodiscard]] std::optional<Anchor> firstFrame(std::span<const TourTarget> among) const;

private:
    Observable<Frames> frames_{};
    std::map<TourTarget, TourAnchorOwner> owners_{};  // unobserved: who reported each target last
};

// What an anchoring view holds to report its frame: the target it stands for now (none while it
// must not be pointed at), its owner token, taken on first need, and the last frame measured.
// The view calls one method for each of its four reactions.
class TourAnchor {
public:
    explicit TourAnchor(std::optional<TourTarget> target, TourAnchors& anchors = TourAnchors::shared());

    // Every new measurement of the view's frame, the first included.
    void frameChanged(const Rect& frame);
    // The view came on screen: the last frame measured is reported again, if there is one.
    void appeared();
    // The view left the screen.
    void disappeared();
    // The old target's frame goes; the new one gets the last frame at once, without waiting for
    // a measurement.
    void setTarget(std::optional<TourTarget> target);

    [[nodiscard]] const std::optional<TourTarget>& target() const noexcept { return target_; }

private:
    TourAnchorOwner owner();
    void reportLast();

    TourAnchors& anchors_;
    std::optional<TourTarget> target_;
    std::optional<TourAnchorOwner> owner_{};
    std::optional<Rect> last_{};
};

}  // namespace velmo
