#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/design/geometry.hpp"
#include "ui/listlayout/row_swipe.hpp"

namespace velmo {

// Row swipes without a touchpad, for scripted runs: "x,y,fraction[,mode]" becomes a timed series
// of two-finger scroll samples at that point of the window (points from its top-left corner),
// travelling `fraction` of the row's width (the sign says which way). Mode "flick" moves in 6
// steps and lifts at once, "lift" in 24 steps and lifts after a rest; any other mode holds the
// fingers on the row until a later command "lift". Main thread only.
class SwipeScript {
public:
    enum class Mode { hold, flick, lift };

    // One sample and when it is due, in seconds after the command; its time is stamped when it is
    // handed over.
    struct TimedSample {
        double at = 0;
        ScrollSample sample;
        Point location;

        bool operator==(const TimedSample&) const = default;
    };

    static constexpr double kSampleSpacing = 0.008;  // seconds
    // How long "lift" rests on the row before the fingers leave.
    static constexpr double kLiftRest = 0.15;
    static constexpr int kFlickMoves = 6;
    static constexpr int kMoves = 24;

    // The width of the thread row under a point of the window, none where there is no thread row.
    using RowWidthAt = std::function<std::optional<double>(Point)>;

    // The samples of one command, in order of `at`; none for a command it cannot use, a point off
    // the thread rows or a "lift" with nothing held. A held swipe is remembered here.
    [[nodiscard]] std::vector<TimedSample> play(std::string_view argument, const RowWidthAt& rowWidthAt);
    [[nodiscard]] const std::optional<Point>& held() const noexcept { return held_; }

private:
    std::optional<Point> held_;
};

}  // namespace velmo
