/*
 * Maps each feedback moment to its frequency, haptic and optional sound, and each haptic pattern
 * to the kind and timing of trackpad feedback. A sound is data only: a peak level and a list of
 * pulses, whose length duration() works out from their delays and decays. The mappings are pure
 * switches and comparisons without shared state.
 */
#include "ui/design/feedback_tokens.hpp"

#include <algorithm>

namespace velmo {

HapticFeedbackPattern feedbackPattern(HapticPattern pattern) noexcept {
    switch (pattern) {
        case HapticPattern::selection:
            return HapticFeedbackPattern::alignment;
        case HapticPattern::firm:
            return HapticFeedbackPattern::levelChange;
        case HapticPattern::light:
        case HapticPattern::success:
        case HapticPattern::warning:
            return HapticFeedbackPattern::generic;
    }
    return HapticFeedbackPattern::generic;
}

// Firm alone waits for the drawing to complete; the other patterns are performed at once.
HapticPerformanceTime performanceTime(HapticPattern pattern) noexcept {
    return pattern == HapticPattern::firm ? HapticPerformanceTime::drawCompleted : HapticPerformanceTime::now;
}

double FeedbackSoundSpec::duration() const noexcept {
    // Starting from 0 gives a sound without pulses a duration of 0.
    double longest = 0;
    // Takes the latest end, not the last pulse in the list, so pulses may overlap or come in any
    // order.
    for (const auto& pulse : pulses) longest = std::max(longest, pulse.delay + FeedbackTokens::tailDecays * pulse.decay);
    return longest;
}

namespace FeedbackTokens {
namespace {

// Puts the peak first so that the table below reads level, then pulses. The list is taken by value
// and moved into the result.
FeedbackSoundSpec feedbackSound(double peak, std::vector<SoundPulse> pulses) {
    return {std::move(pulses), peak};
}

}  // namespace

std::optional<FeedbackMoment> audibleStandIn(HapticPattern pattern) noexcept {
    if (pattern == HapticPattern::selection) return FeedbackMoment::step;
    return std::nullopt;
}

// Builds a new value with its own pulse vectors on each call, so it can allocate. Pulses are
// written in field order: delay, pitch, level, decay, noise.
FeedbackSpec spec(FeedbackMoment moment) {
    using F = FeedbackFrequency;
    using H = HapticPattern;
    switch (moment) {
        case FeedbackMoment::archive:
            return {F::many, H::light, feedbackSound(manyPeak, {{0, 3200, 1, 0.004, noise}})};
        case FeedbackMoment::trash:
            return {F::many, H::light, feedbackSound(manyPeak, {{0, 1400, 1, 0.006, noise}})};
        case FeedbackMoment::read:
            // Felt but silent: nullopt leaves the sound out, as for threshold and snap.
            return {F::many, H::selection, std::nullopt};
        case FeedbackMoment::step:
            // Comes as often as the other many moments but has a peak of its own, -48 instead of
            // -42.
            return {F::many, H::selection, feedbackSound(stepPeak, {{0, 4200, 1, 0.003, noise}})};
        case FeedbackMoment::threshold:
            return {F::many, H::selection, std::nullopt};
        case FeedbackMoment::snap:
            return {F::many, H::firm, std::nullopt};
        case FeedbackMoment::undo:
            return {F::many, H::light, feedbackSound(manyPeak, {{0, 2400, 1, 0.004, noise}})};
        case FeedbackMoment::snooze:
            // Two pulses falling from 3000 to 2200 Hz; move plays the same pitches rising. The
            // first ends after 4 × 0.004 = 0.016 s, well before the second starts at 0.045 s.
            return {F::few, H::firm, feedbackSound(fewPeak, {{0, 3000, 0.8, 0.004, noise}, {0.045, 2200, 1, 0.004, noise}})};
        case FeedbackMoment::move:
            return {F::few, H::firm, feedbackSound(fewPeak, {{0, 2200, 0.8, 0.004, noise}, {0.045, 3000, 1, 0.004, noise}})};
        case FeedbackMoment::send:
            return {F::few, H::success,
                    feedbackSound(fewPeak, {{0, 2600, 0.6, 0.004, noise}, {0.05, 3600, 1, 0.005, noise}})};
        case FeedbackMoment::failure:
            return {F::few, H::warning, feedbackSound(fewPeak, {{0, 900, 1, 0.007, noise}, {0.08, 800, 0.6, 0.007, noise}})};
        case FeedbackMoment::unsubscribe:
            return {
                F::rare, H::firm,
                feedbackSound(
                    rarePeak, {{0, 3400, 0.7, 0.004, noise}, {0.05, 2600, 0.85, 0.004, noise}, {0.1, 1800, 1, 0.004, noise}})};
        case FeedbackMoment::inboxEmpty:
            return {
                F::rare, H::success,
                feedbackSound(
                    rarePeak, {{0, 2200, 0.7, 0.005, noise}, {0.06, 2900, 0.85, 0.005, noise}, {0.12, 3800, 1, 0.006, noise}})};
        case FeedbackMoment::accountConnected:
            return {
                F::rare, H::success,
                feedbackSound(
                    rarePeak, {{0, 2000, 0.7, 0.005, noise}, {0.09, 2700, 0.85, 0.005, noise}, {0.18, 3500, 1, 0.006, noise}})};
        case FeedbackMoment::emptyTrash:
            // The two pulses overlap: the first lasts until 4 × 0.01 = 0.04 s, the second starts
            // at 0.03 s and ends at 0.03 + 4 × 0.03 = 0.15 s. The second also sets its own noise
            // share, 0.95.
            return {F::rare, H::firm, feedbackSound(rarePeak, {{0, 600, 1, 0.01, noise}, {0.03, 4000, 0.3, 0.03, 0.95}})};
    }
    // For a value outside the enumerators: frequency many, no haptic and no sound.
    return {};
}

}  // namespace FeedbackTokens
}  // namespace velmo
