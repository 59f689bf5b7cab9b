#pragma once

#include "ui/onboarding/intro_sound_buffer.hpp"
#include "ui/onboarding/intro_sound_cues.hpp"

namespace velmo {

// The intro film's soundtrack, synthesised from its cue times rather than stored: a low swell
// towards the envelope's landing, the landing (a thump, a body chord, a noise burst and four
// bells), soft clicks for the letters and the key presses, and a two-note chime at the hand-over,
// all through one small reverb and normalised.
namespace IntroSound {

inline constexpr double swellLead = 0.95;  // the swell starts this long before the impact
inline constexpr double tail = 1.4;        // the reverb's tail after the film's end
inline constexpr float level = 0.5f;       // the loudest sample of the full mix

// The layers to render, combined as flags.
struct Layers {
    int rawValue = 0;

    static const Layers swell;
    static const Layers impact;
    static const Layers clicks;
    static const Layers handOver;
    static const Layers all;

    [[nodiscard]] constexpr bool contains(Layers other) const noexcept {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    [[nodiscard]] constexpr Layers operator|(Layers other) const noexcept { return {rawValue | other.rawValue}; }

    bool operator==(const Layers&) const = default;
};

inline constexpr Layers Layers::swell{1};
inline constexpr Layers Layers::impact{2};
inline constexpr Layers Layers::clicks{4};
inline constexpr Layers Layers::handOver{8};
inline constexpr Layers Layers::all{15};

// Where a letter tick of a run of `count` sits: its centre frequency in Hz and its share of the
// right channel. The ticks rise in pitch and move from left to right; a single one is centred.
struct TickVoice {
    double frequency = 0;
    float rightShare = 0;

    bool operator==(const TickVoice&) const = default;
};
[[nodiscard]] TickVoice tickVoice(std::size_t index, std::size_t count) noexcept;

// The chosen layers of the cues at a sample rate, `cues.duration` long. All layers are
// normalised to `level`; fewer take the gain of the full mix, so a layer keeps its level in it.
// Throws IntroSoundError for a sample rate that is not finite, below 600 Hz (the reverb's delay
// lines would have no sample) or from 2^30 Hz on, for cue times that are not finite or lie before
// the film, and for a length whose frames would not fit a WAV file's header.
[[nodiscard]] IntroSoundBuffer render(const IntroSoundCues& cues, Layers layers, double sampleRate);

}  // namespace IntroSound
}  // namespace velmo
