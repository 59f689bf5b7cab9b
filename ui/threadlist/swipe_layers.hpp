#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "ui/design/geometry.hpp"
#include "ui/design/motion.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What a row swipe does on its side: right archives, left offers the snooze tray.
enum class RowSwipeAction { archive, snooze };

// Where the parts of a swiped row go, in the row's coordinates: the row's picture moves by the
// offset, the action picture stays beneath it, and only the strip the moved card uncovers shows it.
namespace SwipeGeometry {

// The side whose action an offset shows; at 0 the side already shown stays.
[[nodiscard]] std::optional<RowSwipeAction> side(double offset, std::optional<RowSwipeAction> shown) noexcept;
// The card-sized strip beside the moved card: left of it for archive, right of it for snooze.
[[nodiscard]] Rect uncoveredStrip(RowSwipeAction side, double offset, Rect card) noexcept;
[[nodiscard]] std::string_view label(RowSwipeAction action) noexcept;

// The icon and label of an action picture: 16 pt from the card's edge on its side, the 16-point
// icon centred on the row, the label 24 pt after the icon's start.
struct ActionPlacement {
    Rect icon;
    double labelX = 0;
    // The label is cut to its width plus 2 from one point before it.
    Rect labelClip;

    bool operator==(const ActionPlacement&) const = default;
};
[[nodiscard]] ActionPlacement actionPlacement(RowSwipeAction action, Rect card, double rowHeight,
                                              double labelWidth) noexcept;

}  // namespace SwipeGeometry

// The swipe side of one drawn thread row: which thread it is swiped for, where its picture is and
// how it moves, and which action picture lies beneath. Time comes from `now` (the row's frame
// clock); the row draws what `frame(now)` says and keeps ticking while `isMoving()`. Everything it
// asks of the row goes through the callbacks. Main thread only.
class SwipeRowState {
public:
    struct Callbacks {
        // Seconds on the row's frame clock.
        std::function<double()> now = [] { return 0.0; };
        // The row's own picture must be made again (at the start and end of a swipe only).
        std::function<void()> renderRow = [] {};
        // The row must be drawn again from the pictures it has (every move, every frame).
        std::function<void()> redraw = [] {};
        // A new action picture is needed: the side or the armed state changed.
        std::function<void(RowSwipeAction action, bool filled)> makeActionPicture = [](RowSwipeAction, bool) {};
        // Frames are needed until `isMoving()` turns false.
        std::function<void()> startTicking = [] {};
    };

    // The three layers while the row is swiped, as data.
    struct Layers {
        std::uint64_t generation = 0;
        bool isArmed = false;
        std::optional<RowSwipeAction> shownAction;
        bool shownFilled = false;
        double offset = 0;  // the content's resting translation
        // After a reduced-motion archive the picture and the action are hidden.
        bool isHidden = false;
    };

    // A cross-fade from a picture of the layers as they were to what the row shows now.
    struct Fade {
        double start = 0;
        Layers from;
    };

    // What the row draws at one moment.
    struct Frame {
        bool hasLayers = false;
        double offset = 0;
        bool isArmed = false;
        std::optional<RowSwipeAction> action;
        bool isHidden = false;
        // A fading earlier picture drawn over the rest at this opacity.
        std::optional<Layers> fadingFrom;
        double fadingOpacity = 0;
    };

    static constexpr double kReducedMotionFade = 0.15;  // seconds

    explicit SwipeRowState(Callbacks callbacks);

    [[nodiscard]] const std::optional<ThreadID>& swipeThread() const noexcept { return swipeThread_; }
    [[nodiscard]] bool hasLayers() const noexcept { return layers_.has_value(); }
    [[nodiscard]] const std::optional<Layers>& layers() const noexcept { return layers_; }
    [[nodiscard]] bool isMoving() const noexcept { return spring_.has_value() || fade_.has_value(); }

    // Takes the row's picture into the moving content layer (made once, then only moved).
    void beginSwipe(const ThreadID& thread);
    // Stops any motion where it is on screen and returns that offset: a caught row goes on from there.
    double freezeSwipe();
    void placeSwipe(double offset, bool armed);
    // An archive: the row flies to the target with the finger's speed and stays there.
    void flingSwipe(bool reduceMotion, double target, double velocity);
    // Springs back to rest, then the layers end.
    void settleSwipe(bool reduceMotion, double velocity);
    void endSwipe();

    // Advances the motion to `now`; completions of the latest motion run here.
    void tick();
    [[nodiscard]] Frame frame() const;

private:
    struct Spring {
        LayerSpring spring;
        double start = 0;
        std::uint64_t generation = 0;
        bool endsLayers = false;
    };

    [[nodiscard]] double presentedOffset(double now) const;
    void startFade(std::optional<Layers> from);

    Callbacks callbacks_;
    std::optional<ThreadID> swipeThread_;
    std::optional<Layers> layers_;
    std::optional<Spring> spring_;
    std::optional<Fade> fade_;
};

}  // namespace velmo
