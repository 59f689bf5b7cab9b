#pragma once
#include <array>
#include <optional>

#include "ui/design/animation.hpp"

namespace velmo {

// The loading placeholder's rows: two lines of bars whose widths vary row by row so the list
// reads as text, fading towards the bottom.
struct SkeletonRow {
    static constexpr int count = 9;
    static constexpr std::array<double, 4> firstLineWidths{128, 96, 148, 112};
    static constexpr std::array<double, count> secondLineWidths{300, 232, 336, 188, 272, 216, 320, 172, 256};
    static constexpr double trailingBarWidth = 36;  // the date's place on the first line
    static constexpr double minimumGap = 12;
    static constexpr double barHeight = 12;
    // The bars' tops below the row's top: their centres lie one line pitch apart.
    static constexpr double firstLineTop = 18.5;
    static constexpr double secondLineTop = 37.5;
    static constexpr double topPadding = 88;
    // Opacity of the whole list after its wait, and at the low end of its breathing.
    static constexpr double dimmedOpacity = 0.7;
    static constexpr double showDelay = 0.15;  // seconds

    double firstLineWidth = 0;
    double secondLineWidth = 0;
    double opacity = 1;

    // Row `index` (0 to 8).
    [[nodiscard]] static SkeletonRow at(int index) noexcept;

    bool operator==(const SkeletonRow&) const = default;
};

// Where a skeleton list stands: hidden during its short wait, then shown at once, then breathing
// unless motion is reduced.
struct SkeletonPhase {
    bool isShown = false;
    bool isDimmed = false;

    [[nodiscard]] double opacity() const noexcept { return !isShown ? 0 : isDimmed ? SkeletonRow::dimmedOpacity : 1; }
    // After the wait: shown, and dimming on the pulse unless `reduced`.
    [[nodiscard]] static SkeletonPhase afterWait(bool reduced) noexcept;
};

// The brand stamp of an empty list: it lands once per view, the first time the view appears.
class StampLanding {
public:
    // `lands`: the stamp plays its landing when the view appears; otherwise it rests from the start.
    explicit StampLanding(bool lands) noexcept : landsOnAppear_(lands) {}

    // Scale and opacity of the mark as it stands now.
    struct Look {
        double scale = 1;
        double opacity = 1;
        bool operator==(const Look&) const = default;
    };
    [[nodiscard]] Look look(bool reduced) const noexcept;

    // The view appeared: the animation to land with, or none when it has landed already or
    // never lands. Landing is final for the view.
    [[nodiscard]] std::optional<Animation> appear(bool reduced) noexcept;
    [[nodiscard]] bool hasLanded() const noexcept { return hasLanded_ || !landsOnAppear_; }

private:
    bool landsOnAppear_;
    bool hasLanded_ = false;
};

}  // namespace velmo
