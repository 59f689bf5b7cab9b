/*
 * Sorts two-finger scroll events into list scrolling or a row swipe, then works out how the swipe
 * settles. RowSwipeArbiter::decide classifies each event and keeps the gesture's state; RowSwipe
 * does the arithmetic of one swipe, with move taking in finger travel and release choosing the
 * outcome. Travel and offset differ once resistance sets in, so one must be converted before it is
 * compared with the other. Times given to move must not run backwards, as velocity takes the last
 * sample for the newest.
 */
#include "ui/listlayout/row_swipe.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmo {

bool RowSwipeArbiter::isHorizontal(double dx, double dy) noexcept {
    // Strictly greater, so an exact diagonal such as 10 by 10 scrolls.
    return std::abs(dx) > std::abs(dy);
}

RowSwipeArbiter::Decision RowSwipeArbiter::decide(const ScrollSample& sample, bool canSwipe) noexcept {
    // Momentum comes first, whatever the finger phase says. It is swallowed after a released
    // swipe, up to and including its ended or cancelled event.
    if (sample.momentumPhase != ScrollPhase::none) {
        if (state != State::coasting) return Decision::pass;
        if (sample.momentumPhase == ScrollPhase::ended || sample.momentumPhase == ScrollPhase::cancelled) {
            state = State::idle;
        }
        return Decision::swallow;
    }
    switch (sample.phase) {
        case ScrollPhase::none:
            return Decision::pass;
        case ScrollPhase::mayBegin:
            // A new touch ends coasting, so later momentum passes again; a running swipe is kept.
            if (state != State::swiping) state = State::idle;
            return Decision::pass;
        case ScrollPhase::began:
            // canSwipe is read here alone, so a change of it later in the gesture does not stop a
            // swipe.
            if (canSwipe && isHorizontal(sample.dx, sample.dy)) {
                state = State::swiping;
                return Decision::begin;
            }
            state = State::scrolling;
            return Decision::pass;
        case ScrollPhase::changed:
        case ScrollPhase::stationary:
            return state == State::swiping ? Decision::track : Decision::pass;
        case ScrollPhase::ended:
            if (state == State::swiping) {
                state = State::coasting;
                return Decision::release;
            }
            state = State::idle;
            return Decision::pass;
        case ScrollPhase::cancelled: {
            const bool swiping = state == State::swiping;
            state = State::idle;
            return swiping ? Decision::cancel : Decision::pass;
        }
    }
    return Decision::pass;
}

// May start on a row that is still displaced: the offset is turned back into travel, so the next
// move continues from there. The later members use this->width, already raised to at least 1, and
// so rely on width being declared first.
RowSwipe::RowSwipe(double width, double offset, double time)
    : width(std::max(1.0, width)),
      travel(travelForOffset(offset, this->width)),
      isArmed(std::abs(offset) >= Swipe::commitFraction * this->width),
      samples{{time, travel}} {}

double RowSwipe::offset(double travel, double width) noexcept {
    const double band = Swipe::resistanceStart * width;
    if (std::abs(travel) <= band) return travel;
    // For the tests' row of width 100, a travel of 120 shows 70 + 0.2 * 50 = 80.
    return std::copysign(std::min(width, band + Swipe::resistance * (std::abs(travel) - band)), travel);
}

// Inverse of offset up to the full width; travel beyond the point where the row stops cannot be
// recovered.
double RowSwipe::travelForOffset(double offset, double width) noexcept {
    const double band = Swipe::resistanceStart * width;
    if (std::abs(offset) <= band) return offset;
    return std::copysign(band + (std::abs(offset) - band) / Swipe::resistance, offset);
}

std::optional<RowSwipe::Direction> RowSwipe::direction(double value) noexcept {
    if (value > 0) return Direction::right;
    if (value < 0) return Direction::left;
    return std::nullopt;
}

std::optional<RowSwipe::Crossing> RowSwipe::move(double delta, double time) {
    travel += delta;
    std::erase_if(samples, [&](const Sample& sample) { return sample.time < time - Swipe::velocityWindow; });
    samples.push_back({time, travel});
    const bool armed = std::abs(offset()) >= threshold();
    // Reports a crossing only when the armed state flips, not on each move past the threshold.
    if (armed == isArmed) return std::nullopt;
    isArmed = armed;
    return armed ? Crossing::armed : Crossing::disarmed;
}

double RowSwipe::velocity(double now) const noexcept {
    // Fingers that rested longer than the window before lifting have no speed.
    if (samples.empty() || samples.back().time < now - Swipe::velocityWindow) return 0;
    const Sample& last = samples.back();
    // The newest sample meets this condition itself, so the search always finds one; if it is
    // alone, the span is 0 and so is the speed.
    const auto first = std::find_if(samples.begin(), samples.end(),
                                    [&](const Sample& sample) { return sample.time >= last.time - Swipe::velocityWindow; });
    const double span = last.time - first->time;
    return span > kMinimumSpan ? (last.travel - first->travel) / span : 0;
}

RowSwipe::Release RowSwipe::release(double now) const noexcept {
    const double o = offset();
    const double v = velocity(now);
    const bool inBand = std::abs(travel) > Swipe::resistanceStart * width;
    bool commits = false;
    if (o == 0) {
        commits = false;
    } else if (std::abs(v) >= Swipe::flingVelocity) {
        // A fast flick back towards rest cancels even an armed swipe; an outward one commits when
        // armed or at least flingDistance out.
        const bool against = (o > 0 && v <= 0) || (o < 0 && v > 0);
        commits = !against && (isArmed || std::abs(o) >= Swipe::flingDistance);
    } else {
        commits = isArmed;
    }
    Release result;
    result.offset = o;
    // Samples hold finger travel, but under resistance the row moves by a fraction of it. The
    // animation gets the row's speed, while the fling test above used the fingers'.
    result.velocity = inBand ? v * Swipe::resistance : v;
    if (commits) {
        const Direction side = o > 0 ? Direction::right : Direction::left;
        result.outcome = Commit{side};
        result.target = side == Direction::right ? width : -width;
    } else {
        result.outcome = Cancel{};
        result.target = 0;
        result.velocity = springVelocity(result.velocity, o, 0);
    }
    return result;
}

// Limits only a return to 0 that already heads there: from 10 at -1000 the cap is 10 * 8π, so the
// result is about -251.
double RowSwipe::springVelocity(double velocity, double from, double to) noexcept {
    if (to != 0) return velocity;
    const double distance = to - from;
    if (distance == 0 || (velocity <= 0 && distance > 0) || (velocity > 0 && distance < 0)) return velocity;
    return std::copysign(std::min(std::abs(velocity), std::abs(distance) * 8 * std::numbers::pi), distance);
}

}  // namespace velmo
