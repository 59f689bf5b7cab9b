#pragma once
#include <optional>
#include <vector>

#include "ui/design/geometry.hpp"

namespace velmo {

// When, in seconds of film time, each layer of the intro sound happens; derived from the intro
// timeline's constants so that the sound follows the picture.
struct IntroSoundCues {
    double swellStart = 0;  // the swell rises from here to the impact
    double impact = 0;      // the envelope lands
    std::vector<double> ticks{};  // one per letter of the wordmark
    std::vector<double> keys{};   // one per key press of the miniature inbox
    double handOver = 0;  // the first card starts to fade in
    double duration = 0;  // the film's end plus a tail for the reverb

    // The full film's cues; none for the reduced film, which is silent. The stage does not matter.
    [[nodiscard]] static std::optional<IntroSoundCues> film(bool reduced, Size stage);

    bool operator==(const IntroSoundCues&) const = default;
};

}  // namespace velmo
