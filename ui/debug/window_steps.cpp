/*
 * Turns the words of scripted window steps into plain values and formats the lines they report,
 * without touching a window. Input that cannot be used comes back as nullopt or as position 0
 * rather than as an error. A sweep runs from parse through widths to report, which sums up the
 * time its steps took. Only ActivationHistory carries state from one call to the next.
 */
#include "ui/debug/window_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/debug/script_target.hpp"

namespace velmo {
namespace {

// A sign, an exponent letter or a space ends a run, so "1e3" reads as the two numbers 1 and 3.
bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::optional<Size> resizeArgument(std::string_view argument) {
    std::vector<double> numbers;
    while (!argument.empty()) {
        const auto start = std::find_if(argument.begin(), argument.end(), isNumberCharacter);
        const auto stop = std::find_if_not(start, argument.end(), isNumberCharacter);
        // With no run left, start is the end of the text and must not be dereferenced below.
        if (start == argument.end()) break;
        const std::string_view run(&*start, static_cast<std::size_t>(stop - start));
        if (const auto number = scriptDecimal(run)) numbers.push_back(*number);
        // Dropping the text through the run's end shortens it each round, which ends the loop:
        // "1200x800" becomes "x800", then empty.
        argument.remove_prefix(static_cast<std::size_t>(stop - argument.begin()));
    }
    if (numbers.size() != 2) return std::nullopt;
    return Size{numbers[0], numbers[1]};
}

std::optional<ResizeSweep> ResizeSweep::parse(std::string_view argument) {
    const std::vector<double> numbers = scriptNumbers(argument, ',');
    if (numbers.size() != 2) return std::nullopt;
    return ResizeSweep{.from = numbers[0], .to = numbers[1]};
}

std::vector<double> ResizeSweep::widths() const {
    // Equal ends take the negative step: 900 to 900 keeps 900, then 892 lies below the end and
    // stops the loop.
    const double step = to > from ? kStep : -kStep;
    std::vector<double> found;
    for (int i = 0;; ++i) {
        const double width = from + i * step;
        if (step > 0 ? width > to : width < to) break;
        found.push_back(width);
    }
    return found;
}

std::optional<std::string> ResizeSweep::report(std::vector<double> durations) const {
    // An empty list has to leave here, since n - 1 below would wrap around.
    if (durations.empty()) return std::nullopt;
    std::sort(durations.begin(), durations.end());
    const std::size_t n = durations.size();
    const double median = durations[n / 2];
    // Twenty durations give index 19, the last one; a single duration gives index 0.
    const double p95 = durations[std::min(n - 1, static_cast<std::size_t>(std::floor(static_cast<double>(n) * 0.95)))];
    const double slowest = durations[n - 1];
    char line[160];
    std::snprintf(line, sizeof line, "Resize %.0f to %.0f: %d steps, median %.1f ms, p95 %.1f ms, slowest %.1f ms", from,
                  to, static_cast<int>(n), median * 1000, p95 * 1000, slowest * 1000);
    return std::string(line);
}

double listScrollTarget(std::string_view argument, double maxOffset) {
    if (argument == "end") return maxOffset;
    if (argument == "middle") return maxOffset * 0.5;
    return 0;
}

double settingsScrollFraction(std::string_view argument) {
    if (argument == "end") return 1.0;
    if (argument == "middle") return 0.5;
    return scriptDecimal(argument).value_or(0);
}

std::string scrollerLine(std::string_view typeName, double width, double height,
                         std::optional<std::string_view> verticalScroller) {
    return std::string(typeName) + " " + std::to_string(static_cast<long long>(std::trunc(width))) + "x" +
           std::to_string(static_cast<long long>(std::trunc(height))) + ": " +
           std::string(verticalScroller.value_or("none"));
}

std::optional<ActivationHistory::WindowID> ActivationHistory::takeBack() {
    // The value is copied out first because reset empties the member.
    const auto saved = saved_;
    saved_.reset();
    return saved;
}

void ActivationHistory::broughtForward(std::optional<WindowID> activeBefore) { saved_ = activeBefore; }

}  // namespace velmo
