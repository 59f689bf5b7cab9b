#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/design/animation.hpp"

namespace velmo {

// The clock of an undo offer: the words of an unsubscribe's countdown, read at the ticks of a
// one-second timeline anchored at the offer's start, and where its ring starts. Pure.
struct UndoCountdown {
    using Date = std::chrono::system_clock::time_point;

    static constexpr std::chrono::seconds tickPeriod{1};

    // The timeline's entry at or before `now`: the start plus whole periods; the start itself
    // before it.
    [[nodiscard]] static Date tick(Date startedAt, Date now) noexcept;
    // The entry after `now`, when the words are drawn again.
    [[nodiscard]] static Date nextTick(Date startedAt, Date now) noexcept;
    // Whole seconds left until the deadline at `at`, rounded up; 0 or less once it passed.
    [[nodiscard]] static std::int64_t secondsLeft(Date deadline, Date at) noexcept;
    // "Unsubscribes in 3 s", then "Unsubscribing" from the deadline on.
    [[nodiscard]] static std::string words(Date deadline, Date at);
    // What keys the change of the words: the seconds, 0 while it reads "Unsubscribing".
    [[nodiscard]] static std::int64_t wordsKey(Date deadline, Date at) noexcept;
    // How the words change to a new number: the row spring counting down, none under reduced motion.
    [[nodiscard]] static std::optional<Animation> wordsAnimation(bool reduced) noexcept;
};

// How a countdown ring starts each time it comes on screen: the share of its window left, drawn
// at once, then one linear run to empty over the seconds left, so it is empty exactly at its end.
// A window of 0.01 s or less counts as 0.01 s, so the ring never shows more than full.
struct CountdownRingStart {
    double remaining = 1;
    double seconds = 0;

    [[nodiscard]] static CountdownRingStart at(UndoCountdown::Date from, UndoCountdown::Date to,
                                               UndoCountdown::Date now) noexcept;

    bool operator==(const CountdownRingStart&) const = default;
};

}  // namespace velmo
