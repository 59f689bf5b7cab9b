/*
 * Adds up consecutive audio below the speech level and returns a value only when isQuiet flips,
 * whether through a chunk or through recognised speech.
 */
#include "core/dictation/quiet_meter.hpp"

namespace velmo {

std::optional<bool> QuietMeter::update(float level, double duration) noexcept {
    if (level >= speechLevel) return heardSpeech();
    quietFor += duration;
    const bool quiet = quietFor >= quietAfter;
    if (quiet == isQuiet) return std::nullopt;
    isQuiet = quiet;
    return quiet;
}

std::optional<bool> QuietMeter::heardSpeech() noexcept {
    quietFor = 0;
    if (!isQuiet) return std::nullopt;
    isQuiet = false;
    return false;
}

}  // namespace velmo
