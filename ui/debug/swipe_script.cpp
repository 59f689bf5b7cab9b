/*
 * Turns one script command into the scroll samples of a row swipe. The command is split at its
 * commas and its numbers are checked strictly, then the caller's lookup gives the row width from
 * which the step of each move follows. Only a hold leaves state behind: its location stays in
 * held_ until a "lift" command ends it or another hold replaces it.
 */
#include "ui/debug/swipe_script.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace velmo {
namespace {

// A swipe moves a row by about its width; one of more widths than this is no swipe, and a huge
// fraction made every step an infinite move.
constexpr double kWidestSwipeFraction = 4;

// A whole part as a finite decimal number: no spaces around it, nothing after it.
std::optional<double> swipeScriptNumber(std::string_view text) {
    // std::from_chars does not accept a leading plus, so one is removed first and "+0.5" reads as
    // 0.5.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop check refuses trailing text such as "0.6x"; the finite check is needed because
    // from_chars also reads "inf" and "nan".
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string_view> swipeScriptParts(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma the end of the text closes the last part. Empty parts are
        // dropped, so "lift," is one part and "1,,2" is two.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

SwipeScript::TimedSample swipeScriptSample(double at, ScrollPhase phase, double dx, Point location) {
    SwipeScript::TimedSample timed;
    timed.at = at;
    timed.sample.phase = phase;
    timed.sample.dx = dx;
    timed.location = location;
    return timed;
}

}  // namespace

std::vector<SwipeScript::TimedSample> SwipeScript::play(std::string_view argument, const RowWidthAt& rowWidthAt) {
    std::vector<TimedSample> samples;
    const std::vector<std::string_view> parts = swipeScriptParts(argument);
    if (parts.size() == 1 && parts.front() == "lift") {
        if (!held_) return samples;
        // The sample copies the held point, so this has to come before the reset.
        samples.push_back(swipeScriptSample(kLiftRest, ScrollPhase::ended, 0, *held_));
        held_.reset();
        return samples;
    }
    if (parts.size() < 3) return samples;
    const auto x = swipeScriptNumber(parts[0]);
    const auto y = swipeScriptNumber(parts[1]);
    const auto fraction = swipeScriptNumber(parts[2]);
    if (!x || !y || !fraction || std::abs(*fraction) > kWidestSwipeFraction) return samples;
    Mode mode = Mode::hold;
    if (parts.size() > 3 && parts[3] == "flick") mode = Mode::flick;
    if (parts.size() > 3 && parts[3] == "lift") mode = Mode::lift;
    const Point location{*x, *y};
    const std::optional<double> width = rowWidthAt ? rowWidthAt(location) : std::nullopt;
    if (!width) return samples;

    const int moves = mode == Mode::flick ? kFlickMoves : kMoves;
    // With a row of 500 points and a fraction of 0.6, a flick moves 300 / 6 = 50 points per sample
    // and the other modes 300 / 24 = 12.5.
    const double step = *fraction * *width / moves;
    samples.push_back(swipeScriptSample(0, ScrollPhase::mayBegin, 0, location));
    for (int move = 1; move <= moves; ++move) {
        samples.push_back(swipeScriptSample(move * kSampleSpacing, move == 1 ? ScrollPhase::began : ScrollPhase::changed,
                                            step, location));
    }
    const double last = moves * kSampleSpacing;
    if (mode == Mode::lift) samples.push_back(swipeScriptSample(last + kLiftRest, ScrollPhase::ended, 0, location));
    if (mode == Mode::flick) samples.push_back(swipeScriptSample(last + kSampleSpacing, ScrollPhase::ended, 0, location));
    if (mode == Mode::hold) held_ = location;
    return samples;
}

}  // namespace velmo
