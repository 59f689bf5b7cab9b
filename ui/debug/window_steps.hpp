#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// The window steps of a scripted run as values: what "resize", "sweep", "scroll",
// "settingsscroll", "flash" and "activate" read from their arguments and what they write. The
// window work itself is app/debug/window_steps.hpp's.

inline constexpr std::string_view kResizeReportFile = "velmo-resize.txt";
inline constexpr std::string_view kScrollersFile = "velmo-scrollers.txt";

// "resize": the content's new width and height. The numbers are the runs of digits and points
// between any other characters, so "1200x800" and "1200xaxb800" both give 1200 by 800; exactly
// two must remain, else none.
[[nodiscard]] std::optional<Size> resizeArgument(std::string_view argument);

// The live-resize benchmark of "sweep:FROM,TO": the content widths it visits, from FROM towards TO
// in steps of 8 points, and its report over the time each step took.
struct ResizeSweep {
    static constexpr double kStep = 8;

    double from = 0;
    double to = 0;

    // The pieces between commas (empty ones and those that are no decimal number dropped):
    // exactly two numbers, else none.
    [[nodiscard]] static std::optional<ResizeSweep> parse(std::string_view argument);
    // FROM, FROM + step ... as far as TO (the step is -8 when TO is below FROM), TO itself only when
    // a step lands on it; each width FROM + i·step, so no error adds up. FROM = TO is one width.
    [[nodiscard]] std::vector<double> widths() const;
    // "Resize 900 to 1000: 13 steps, median 4.1 ms, p95 9.0 ms, slowest 9.0 ms" over the steps'
    // durations in seconds: the median at index n / 2 of the sorted durations, p95 at
    // min(n - 1, ⌊0.95 n⌋), the slowest last. None without durations.
    [[nodiscard]] std::optional<std::string> report(std::vector<double> durations) const;

    bool operator==(const ResizeSweep&) const = default;
};

// "scroll": where the thread list goes, `maxOffset` being its scrollable length: the end for
// "end", the middle for "middle", the top for any other word.
[[nodiscard]] double listScrollTarget(std::string_view argument, double maxOffset);

// "settingsscroll": the share of the settings pane's scrollable length to go to, from the top: 1
// for "end", 0.5 for "middle", else the argument as a decimal number, 0 when it is none.
[[nodiscard]] double settingsScrollFraction(std::string_view argument);

// One line of "velmo-scrollers.txt": the scrolled view's type, its size in whole points
// (truncated) and its vertical scroller's type, "none" without one:
// "GtkScrolledWindow 320x612: GtkScrollbar".
[[nodiscard]] std::string scrollerLine(std::string_view typeName, double width, double height,
                                       std::optional<std::string_view> verticalScroller);

// What "activate" keeps between its steps: the window that was active before a step brought ours
// forward, which "activate:back" gives the keyboard back to, once.
class ActivationHistory {
public:
    using WindowID = unsigned long;  // the X server's window

    // "activate:back": the window to give back to, forgotten as it is taken; none when no step
    // saved one.
    [[nodiscard]] std::optional<WindowID> takeBack();
    // Any other word: the window active before ours came forward, replacing an earlier one (none
    // when no window was active).
    void broughtForward(std::optional<WindowID> activeBefore);

private:
    std::optional<WindowID> saved_;
};

}  // namespace velmo
