/*
 * Works out ticks, words and ring from the time points handed in, without reading a clock. The
 * words and their key both come from secondsLeft, so the key reaches 0 just when the words turn to
 * "Unsubscribing".
 */
#include "ui/trays/undo_countdown.hpp"

#include <algorithm>

#include "ui/design/motion.hpp"

namespace velmo {
namespace {

constexpr double kShortestRingWindow = 0.01;

double ringSecondsBetween(UndoCountdown::Date from, UndoCountdown::Date to) noexcept {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

UndoCountdown::Date UndoCountdown::tick(Date startedAt, Date now) noexcept {
    if (now <= startedAt) return startedAt;
    // Integer division drops the part period: 2.5 s after the start gives 2 periods.
    const auto periods = (now - startedAt) / tickPeriod;
    return startedAt + periods * tickPeriod;
}

UndoCountdown::Date UndoCountdown::nextTick(Date startedAt, Date now) noexcept {
    // Strictly before: at the start itself the next entry must be one period on, or a caller
    // stepping from tick to tick would stay put.
    if (now < startedAt) return startedAt;
    return tick(startedAt, now) + tickPeriod;
}

std::int64_t UndoCountdown::secondsLeft(Date deadline, Date at) noexcept {
    return std::chrono::ceil<std::chrono::seconds>(deadline - at).count();
}

std::string UndoCountdown::words(Date deadline, Date at) {
    const std::int64_t left = secondsLeft(deadline, at);
    if (left < 1) return "Unsubscribing";
    return "Unsubscribes in " + std::to_string(left) + " s";
}

std::int64_t UndoCountdown::wordsKey(Date deadline, Date at) noexcept {
    return std::max<std::int64_t>(0, secondsLeft(deadline, at));
}

std::optional<Animation> UndoCountdown::wordsAnimation(bool reduced) noexcept { return Motion::optionalRow(reduced); }

CountdownRingStart CountdownRingStart::at(UndoCountdown::Date from, UndoCountdown::Date to,
                                          UndoCountdown::Date now) noexcept {
    // The floor keeps the divisor above zero for empty and negative windows.
    const double total = std::max(ringSecondsBetween(from, to), kShortestRingWindow);
    const double left = std::max(ringSecondsBetween(now, to), 0.0);
    return {std::min(1.0, left / total), left};
}

}  // namespace velmo
