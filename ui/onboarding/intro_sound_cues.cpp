/*
 * Translates the full film's timeline into cue times for the sound.
 */
#include "ui/onboarding/intro_sound_cues.hpp"

#include "ui/onboarding/intro_sound.hpp"
#include "ui/onboarding/intro_timeline.hpp"

namespace velmo {

std::optional<IntroSoundCues> IntroSoundCues::film(bool reduced, Size stage) {
    if (reduced) return std::nullopt;
    const IntroTimeline timeline{.variant = IntroTimeline::Variant::full, .stage = stage};
    const auto letters = timeline.letterTimes();
    const auto keys = timeline.keyTimes();
    // The 0.6 s repeats the delay after which fullFrame starts fading the card in, so both must
    // change together: 10.8 + 0.6 = 11.4 s.
    return IntroSoundCues{
        .swellStart = timeline.impact() - IntroSound::swellLead,
        .impact = timeline.impact(),
        .ticks = {letters.begin(), letters.end()},
        .keys = {keys.begin(), keys.end()},
        .handOver = timeline.handOver() + 0.6,
        .duration = timeline.duration() + IntroSound::tail,
    };
}

}  // namespace velmo
