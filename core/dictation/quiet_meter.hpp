#pragma once
// The silence detector: silence is counted in audio time (the sum of chunk durations), so a source
// faster than real time reaches it after the same amount of audio. Each change of state is
// reported once: quiet after three seconds below the speech level, not quiet when sound or
// recognised speech returns.
#include <optional>

namespace velmo {

struct QuietMeter {
    // A chunk at or above this level counts as sound.
    static constexpr float speechLevel = 0.15F;
    // Seconds of audio below the speech level after which the dictation is quiet.
    static constexpr double quietAfter = 3.0;

    double quietFor = 0;   // seconds of consecutive audio below the speech level
    bool isQuiet = false;  // the state last reported

    // The new quiet state after one chunk when it changed, else nothing.
    std::optional<bool> update(float level, double duration) noexcept;
    // Speech was recognised: false when the meter was quiet, else nothing.
    std::optional<bool> heardSpeech() noexcept;

    bool operator==(const QuietMeter&) const = default;
};

}  // namespace velmo
