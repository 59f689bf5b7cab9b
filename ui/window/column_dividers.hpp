#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/window_layout.hpp"

namespace velmo {

class WindowState;

// One draggable column edge of the main window: what assistive technologies read of it, where it
// stands and what its gestures do to the window state.
struct ColumnEdge {
    std::string label;
    std::string value;
    // The edge's x from the window's leading edge.
    double position = 0;
    // The edge rests at a stop: the collapsed sidebar.
    bool isAtStop = false;
    // While dragging, with the pointer's x in the window; stored without committing.
    std::function<void(double x)> drag;
    // One accessibility or arrow-key step; committed at once.
    std::function<void(double distance)> nudge;
    // A double click: forgets the edge's own width, then commits.
    std::function<void()> reset;
    // The end of a drag.
    std::function<void()> commit;
};

// The edges over the columns: the sidebar's, and the list's in two columns. The actions hold the
// state by reference; it must outlive them. Rebuilt whenever the layout changes.
struct ColumnDividers {
    // The strip that takes the pointer, centred on the edge.
    static constexpr double kHitWidth = 8;
    // Clear of the window's top controls.
    static constexpr double kTopPadding = 52;
    // One step of the accessibility adjustment and of the arrow keys.
    static constexpr double kNudge = 16;

    [[nodiscard]] static std::vector<ColumnEdge> edges(const WindowLayout& layout, double windowWidth, WindowState& state);
};

// "232 points": the width truncated to a whole number.
[[nodiscard]] std::string pointsText(double width);

// The drag state one edge keeps between renders: whether a drag runs, and the at-stop value last
// shown, so that reaching or leaving the stop during a drag plays `snap` once.
class ColumnDividerDrag {
public:
    [[nodiscard]] bool isDragging() const noexcept { return isDragging_; }
    // Each movement of a drag: marks it running, then hands the x to the edge.
    void change(const ColumnEdge& edge, double x);
    // The end of a drag that moved: commits once.
    void end(const ColumnEdge& edge);
    // The edge as rendered now; plays `snap` through the process's feedback when its stop flipped
    // during a drag. The first value seen plays nothing.
    void show(const ColumnEdge& edge);

private:
    bool isDragging_ = false;
    std::optional<bool> shownAtStop_{};
};

}  // namespace velmo
