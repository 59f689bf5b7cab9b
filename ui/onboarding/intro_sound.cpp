/*
 * Synthesises a stereo film soundtrack from cue times, with nothing read from storage. The input
 * is checked first, because the code after it casts times to frame indices without testing them
 * again. The chosen layers then add themselves into shared dry and send buses that start at zero.
 * The two send buses pass through one reverb per side, are mixed under the dry buses and faded at
 * both ends. A last gain is taken from the peak of the full mix. Fixed noise seeds make repeated
 * renders of the same input draw the same noise.
 */
#include "ui/onboarding/intro_sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>

#include "ui/onboarding/intro_sound_error.hpp"

namespace velmo::IntroSound {
namespace {

constexpr double kSoundTwoPi = 2 * std::numbers::pi;
// Below this the shortest delay line of the reverb (1.7 ms) would hold no sample.
constexpr double kSoundLowestRate = 600;
// The bound itself is refused: with 4 bytes per stereo frame, 2^30 Hz would need a byte rate of
// 2^32, one more than 32 bits hold.
constexpr double kSoundHighestRate = 1073741824.0;  // 2^30, what the WAV header's rate fields carry

// The four buffers every layer writes into: the dry pair and the pair sent to the reverb.
struct SoundBuses {
    // Layers add to these buffers and never assign, so that overlapping events mix.
    std::vector<float> dryLeft;
    std::vector<float> dryRight;
    std::vector<float> sendLeft;
    std::vector<float> sendRight;
    double sampleRate = 0;

    SoundBuses(std::size_t frames, double rate)
        : dryLeft(frames), dryRight(frames), sendLeft(frames), sendRight(frames), sampleRate(rate) {}

    [[nodiscard]] std::size_t frames() const noexcept { return dryLeft.size(); }
    // The frame a time falls on, truncated; a time past the end gives the end.
    [[nodiscard]] std::size_t frameAt(double seconds) const noexcept {
        // Bounded while still a double, because converting a value beyond the integer's range is
        // undefined. Times must not be negative, which checkSoundInput ensures.
        return static_cast<std::size_t>(std::min(static_cast<double>(frames()), std::trunc(seconds * sampleRate)));
    }
    // How many frames of an event that starts at `start` and lasts `seconds` fit before the end.
    [[nodiscard]] std::size_t eventLength(std::size_t start, double seconds) const noexcept {
        // Needs `start` no greater than frames(), or the unsigned subtraction wraps; a start from
        // frameAt meets this.
        return std::min(frames() - start, static_cast<std::size_t>(seconds * sampleRate));
    }
};

// A 32-bit xorshift generator; every layer and event has its own, with a fixed seed.
struct SoundNoise {
    // Must not be 0: the shifts and xors would keep it at 0 and draw() would return -1 for ever.
    std::uint32_t state;

    float draw() noexcept {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Scales the 32-bit state to the range -1 to 1.
        return static_cast<float>(state) * 0x1p-32f * 2.0f - 1.0f;
    }
};

// A state-variable band-pass filter in 32-bit float; `damping` divides the band term.
struct SoundBandPass {
    float low = 0;
    float band = 0;

    static float coefficient(double centre, double sampleRate) noexcept {
        // The centre is capped at a sixth of the sample rate, where 2 * sin(pi / 6) is 1. A larger
        // coefficient would bring this filter form towards instability.
        return static_cast<float>(2 * std::sin(std::numbers::pi * std::min(sampleRate / 6, centre) / sampleRate));
    }
    float step(float input, float coefficient, float damping) noexcept {
        // The low term is updated first and the band term uses the new value; swapping the two
        // lines changes the filter. A larger `damping` value takes less of the band away and so
        // gives a narrower, more ringing band.
        low = low + coefficient * band;
        band = band + coefficient * (input - low - band / damping);
        return band;
    }
};

// A sine oscillator whose phase advances before each sample is taken.
struct SoundOscillator {
    double phase = 0;

    double advance(double frequency, double sampleRate) noexcept {
        // Adding up phase steps keeps the wave continuous while the frequency glides; computing
        // the sine from frequency times time would bend the pitch.
        phase += kSoundTwoPi * frequency / sampleRate;
        return phase;
    }
    double next(double frequency, double sampleRate) noexcept { return std::sin(advance(frequency, sampleRate)); }
};

// A low rise from the swell's start up to the impact, its tone gliding up and its noise opening.
void renderSwell(const IntroSoundCues& cues, SoundBuses& buses) {
    const double rate = buses.sampleRate;
    const std::size_t start = buses.frameAt(cues.swellStart);
    const std::size_t end = buses.frameAt(cues.impact);
    // Covers an impact at or before the swell's start and a swell that lies past the end; `end -
    // start` would otherwise wrap or be 0.
    if (end <= start) return;
    const double count = static_cast<double>(end - start);
    SoundNoise noise{20896};
    SoundBandPass leftFilter;
    SoundBandPass rightFilter;
    SoundOscillator tone;
    // Scales the exponential so that `rise` runs from 0 to 1. Halfway, at p = 0.5, it is only
    // about 0.12, so most of the growth comes shortly before the impact.
    const double riseScale = std::exp(4.0) - 1;
    for (std::size_t i = start; i < end; ++i) {
        const double p = static_cast<double>(i - start) / count;
        const double rise = (std::exp(4 * p) - 1) / riseScale;
        const double fade = std::min(static_cast<double>(end - i) / (0.02 * rate), 1.0);  // 20 ms before the impact
        // Glides from 52 Hz to 66 Hz.
        const double phase = tone.advance(52 + 14 * p, rate);
        const auto toned = static_cast<float>(rise * fade * (0.42 * std::sin(phase) + 0.08 * std::sin(2 * phase)));
        // Squaring the rise holds the noise back longer than the tone: halfway it has about 0.014
        // of its final gain, against 0.12 for the tone.
        const auto gain = static_cast<float>(rise * rise * fade * 0.2);
        // Rises from 180 Hz to 1260 Hz in equal ratios, so the sweep sounds even in pitch.
        const double leftCentre = 180 * std::pow(7.0, p);
        // Both sides draw from one generator in turn, left first, so they get different samples
        // and the noise sounds wide. The draw order is part of the result.
        const float noiseLeft =
            gain * leftFilter.step(noise.draw(), SoundBandPass::coefficient(leftCentre, rate), 1.1f);
        const float noiseRight =
            gain * rightFilter.step(noise.draw(), SoundBandPass::coefficient(1.07 * leftCentre, rate), 1.1f);
        buses.dryLeft[i] += noiseLeft + toned;
        buses.dryRight[i] += toned + noiseRight;
        // Only the noise is sent to the reverb; the low tone stays dry.
        buses.sendLeft[i] += 0.6f * noiseLeft;
        buses.sendRight[i] += 0.6f * noiseRight;
    }
}

struct SoundChordNote {
    double frequency;
    double amplitude;
    double decay;
};
// Frequencies in Hz and decay time constants in seconds. Higher notes are quieter and die away
// sooner.
constexpr std::array<SoundChordNote, 4> kSoundBodyChord{{
    {110, 0.24, 0.9},
    {164.81, 0.17, 0.8},
    {220, 0.13, 0.7},
    {277.18, 0.07, 0.6},
}};

struct SoundBell {
    double frequency;
    double tremolo;
    float rightShare;
};
// The right shares alternate between below and above one half, which places neighbouring bells on
// opposite sides.
constexpr std::array<SoundBell, 4> kSoundBells{{
    {1760, 5.1, 0.3f},
    {2217.46, 6.3, 0.75f},
    {2637.02, 7.7, 0.2f},
    {3520, 4.4, 0.8f},
}};

// The landing: a falling thump, a short noise burst, a body chord detuned across the sides and
// four small bells placed around the image.
void renderImpact(const IntroSoundCues& cues, SoundBuses& buses) {
    const double rate = buses.sampleRate;
    const std::size_t start = buses.frameAt(cues.impact);
    if (start >= buses.frames()) return;
    // The event is cut after 3.2 s or at the end of the buffers, whichever comes first.
    const std::size_t length = buses.eventLength(start, 3.2);
    SoundOscillator thumpTone;
    SoundNoise noise{49233};
    float smoothed = 0;
    // One-pole low-pass at 1200 Hz, expressed as the part of the difference taken per sample:
    // about 0.145 at 48 kHz.
    const auto smoothing = static_cast<float>(1 - std::exp(-kSoundTwoPi * 1200 / rate));
    for (std::size_t k = 0; k < length; ++k) {
        const double t = static_cast<double>(k) / rate;
        const double click = std::min(t / 0.004, 1.0);
        // The pitch drops from 110 Hz towards 46 Hz with a time constant of 35 ms. It needs the
        // accumulating oscillator, whereas the fixed pitches below can use `t` directly.
        const double thump = click * std::exp(-t / 0.2) * thumpTone.next(46 + 64 * std::exp(-t / 0.035), rate);
        smoothed = smoothed + (noise.draw() - smoothed) * smoothing;
        const double burst = click * std::exp(-t / 0.04) * smoothed;

        double bodyLeft = 0;
        double bodyRight = 0;
        const double attack = std::min(t / 0.008, 1.0);
        for (const SoundChordNote& note : kSoundBodyChord) {
            const double envelope = note.amplitude * attack * std::exp(-t / note.decay);
            // The octave is the same on both sides; only the fundamentals are detuned, by 0.4 Hz
            // each way, so left and right drift against each other at 0.8 Hz.
            const double octave = 0.25 * std::sin(kSoundTwoPi * 2 * note.frequency * t);
            bodyLeft += envelope * (std::sin(kSoundTwoPi * (note.frequency - 0.4) * t) + octave);
            bodyRight += envelope * (std::sin(kSoundTwoPi * (note.frequency + 0.4) * t) + octave);
        }

        double bellsLeft = 0;
        double bellsRight = 0;
        const double bellEnvelope = std::min(t / 0.06, 1.0) * std::exp(-t / 0.55);
        for (const SoundBell& bell : kSoundBells) {
            // The tremolo factor moves between 0.2 and 1, so a bell wavers but never falls silent
            // or flips its sign.
            const double ring = 0.028 * (0.6 + 0.4 * std::sin(kSoundTwoPi * bell.tremolo * t)) * bellEnvelope *
                                std::sin(kSoundTwoPi * bell.frequency * t);
            bellsLeft += ring * (1.0f - bell.rightShare);
            bellsRight += ring * bell.rightShare;
        }

        const double low = 0.7 * thump + 0.5 * burst;
        const std::size_t i = start + k;
        buses.dryLeft[i] += static_cast<float>(low + bodyLeft + bellsLeft);
        buses.dryRight[i] += static_cast<float>(low + bodyRight + bellsRight);
        // The bells go to the reverb louder than they are in the dry pair, the rest at half level,
        // which sets the bells further back.
        buses.sendLeft[i] += static_cast<float>(0.5 * (low + bodyLeft) + 1.6 * bellsLeft);
        buses.sendRight[i] += static_cast<float>(0.5 * (low + bodyRight) + 1.6 * bellsRight);
    }
}

// One 8 ms click of band-passed noise, its samples handed to `place` with the frame they go to.
template <class Place>
void renderClick(SoundBuses& buses, double time, std::uint32_t index, double centre, float gain, Place place) {
    const std::size_t start = buses.frameAt(time);
    if (start >= buses.frames()) return;
    const std::size_t length = buses.eventLength(start, 0.008);
    // Gives clicks with different indices different noise. The product may wrap in 32 bits, so the
    // next line replaces a seed of 0, on which the generator would stick.
    std::uint32_t seed = index * 97u + 29120u;
    SoundNoise noise{seed == 0 ? 1u : seed};
    SoundBandPass filter;
    const float coefficient = SoundBandPass::coefficient(centre, buses.sampleRate);
    for (std::size_t i = 0; i < length; ++i) {
        const double frame = static_cast<double>(i);
        const float band = filter.step(noise.draw(), coefficient, 3.0f);
        // The envelope counts frames, not seconds: an 8-frame ramp from 0, then a decay constant
        // of 90 frames, about 1.9 ms at 48 kHz.
        const float out = static_cast<float>(std::min(frame * 0.125, 1.0) * std::exp(-frame / 90)) * band * gain;
        place(start + i, out);
    }
}

void renderClicks(const IntroSoundCues& cues, SoundBuses& buses) {
    for (std::size_t k = 0; k < cues.ticks.size(); ++k) {
        const TickVoice voice = tickVoice(k, cues.ticks.size());
        const float leftShare = 1.0f - voice.rightShare;
        renderClick(buses, cues.ticks[k], static_cast<std::uint32_t>(k), voice.frequency, 0.11f,
                    [&](std::size_t i, float out) {
                        buses.dryLeft[i] += leftShare * out;
                        buses.dryRight[i] += voice.rightShare * out;
                        buses.sendLeft[i] += 0.8f * leftShare * out;
                        buses.sendRight[i] += 0.8f * voice.rightShare * out;
                    });
    }
    // One centre for all key clicks; the cap takes effect only below 13.8 kHz.
    const double keyCentre = std::min(buses.sampleRate / 6, 2300.0);
    for (std::size_t k = 0; k < cues.keys.size(); ++k) {
        // The gain is halved because each side gets the full output, whereas the ticks split
        // theirs by shares that add up to 1.
        renderClick(buses, cues.keys[k], static_cast<std::uint32_t>(k), keyCentre, 0.07f * 0.5f,
                    [&](std::size_t i, float out) {
                        buses.dryLeft[i] += out;
                        buses.dryRight[i] += out;
                        buses.sendLeft[i] += 0.8f * out;
                        buses.sendRight[i] += 0.8f * out;
                    });
    }
}

// A quiet fifth that rises by 0.4 % as the first card comes in.
void renderHandOver(const IntroSoundCues& cues, SoundBuses& buses) {
    const double rate = buses.sampleRate;
    const std::size_t start = buses.frameAt(cues.handOver);
    if (start >= buses.frames()) return;
    const std::size_t length = buses.eventLength(start, 1.3);
    SoundOscillator low;
    SoundOscillator high;
    for (std::size_t k = 0; k < length; ++k) {
        const double t = static_cast<double>(k) / rate;
        const double attack = std::min(t / 0.03, 1.0);
        const double decay = std::exp(-t / 0.42);
        // Reaches 1.004 after 0.3 s and stays there, taking 440 Hz to 441.76 Hz. Both notes share
        // it, so their interval is kept.
        const double glide = 1 + 0.004 * std::min(t / 0.3, 1.0);
        const double chord = 0.075 * low.next(glide * 440, rate) + 0.05 * high.next(glide * 659.25, rate);
        const auto out = static_cast<float>(chord * decay * attack);
        const std::size_t i = start + k;
        buses.dryLeft[i] += out;
        buses.dryRight[i] += out;
        buses.sendLeft[i] += 0.9f * out;
        buses.sendRight[i] += 0.9f * out;
    }
}

// A delay line that wraps.
struct SoundDelay {
    // Must hold at least one sample, since current() reads a slot without a check.
    std::vector<float> line;
    std::size_t position = 0;

    explicit SoundDelay(std::size_t length) : line(length) {}
    // Before it is overwritten, this slot holds what was stored one line length ago. Read it,
    // write it, then call advance(), once per sample.
    float& current() noexcept { return line[position]; }
    void advance() noexcept {
        if (++position == line.size()) position = 0;
    }
};

// Four parallel combs decaying to -60 dB in 1.3 s, then two all-passes in series; `offset`
// lengthens every delay of one side, which widens the image.
std::vector<float> soundReverb(const std::vector<float>& send, double rate, double offset) {
    constexpr std::array<double, 4> combDelays{0.0297, 0.0371, 0.0411, 0.0437};
    std::vector<SoundDelay> combs;
    std::array<float, 4> feedback{};
    for (std::size_t c = 0; c < combDelays.size(); ++c) {
        const double delay = combDelays[c] + offset;
        combs.emplace_back(static_cast<std::size_t>(rate * delay));
        // A loss of 60 dB is a factor of 10^-3, shared out over the passes that fit into 1.3 s. A
        // delay of 29.7 ms gives about 0.854; longer delays get less, so the combs die away
        // together.
        feedback[c] = static_cast<float>(std::pow(10.0, -3 * delay / 1.3));
    }
    // The products are truncated: at 600 Hz, 1.7 ms is 1.02 frames and leaves one slot.
    std::array<SoundDelay, 2> allPasses{SoundDelay(static_cast<std::size_t>(rate * (0.005 + offset))),
                                        SoundDelay(static_cast<std::size_t>(rate * (0.0017 + offset)))};
    std::vector<float> out(send.size());
    for (std::size_t k = 0; k < send.size(); ++k) {
        const float x = send[k];
        float sum = 0;
        for (std::size_t c = 0; c < combs.size(); ++c) {
            float& slot = combs[c].current();
            // The output is the delayed value alone, so the direct sound does not pass through the
            // reverb and comes only from the dry buses.
            const float y = slot;
            slot = y * feedback[c] + x;
            sum += 0.25f * y;
            combs[c].advance();
        }
        for (SoundDelay& pass : allPasses) {
            float& slot = pass.current();
            const float c = slot;
            // `sum` is both input and output here, which chains the two stages. They thicken the
            // echoes without colouring the spectrum; that needs the same 0.5 in both formulas.
            const float v = 0.5f * c + sum;
            slot = v;
            sum = c - 0.5f * v;
            pass.advance();
        }
        out[k] = sum;
    }
    return out;
}

void checkSoundInput(const IntroSoundCues& cues, double sampleRate) {
    if (!std::isfinite(sampleRate) || sampleRate < kSoundLowestRate || sampleRate >= kSoundHighestRate) {
        throw IntroSoundError(IntroSoundError::Case::sampleRateOutOfRange, std::to_string(sampleRate) + " Hz");
    }
    const auto inside = [](double time) { return std::isfinite(time) && time >= 0; };
    // A time of 0 is allowed, and so is a cue after the duration: the renderers clip or skip it.
    bool allInside = inside(cues.swellStart) && inside(cues.impact) && inside(cues.handOver) && inside(cues.duration);
    for (const double time : cues.ticks) allInside = allInside && inside(time);
    for (const double time : cues.keys) allInside = allInside && inside(time);
    if (!allInside) {
        throw IntroSoundError(IntroSoundError::Case::cuesOutsideFilm,
                              "duration " + std::to_string(cues.duration) + " s, impact " +
                                  std::to_string(cues.impact) + " s");
    }
    // Checked before anything is allocated: a length the header cannot carry is refused here.
    const double frames = std::trunc(cues.duration * sampleRate);
    // Four bytes per frame plus the 36 header bytes that count towards the file's size field, so
    // 1073741814 frames are the most that pass. Computed in double, which cannot wrap.
    if (4 * frames + 36 > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        throw IntroSoundError(IntroSoundError::Case::tooLongForWav, std::to_string(frames) + " frames");
    }
}

}  // namespace

TickVoice tickVoice(std::size_t index, std::size_t count) noexcept {
    // A count of 1 or 0 takes the middle, 4000 Hz and equal shares, and avoids dividing by 0. With
    // five ticks, index 1 has p = 0.25, giving 3700 Hz and a right share of 0.425.
    const double p = count > 1 ? static_cast<double>(index) / static_cast<double>(count - 1) : 0.5;
    return {.frequency = 3400 + 1200 * p, .rightShare = static_cast<float>(0.35 + 0.3 * p)};
}

// A partial selection renders twice: it calls itself with all layers to learn the full mix's peak.
// That inner call takes the other branch, so the recursion ends after one step.
IntroSoundBuffer render(const IntroSoundCues& cues, Layers layers, double sampleRate) {
    checkSoundInput(cues, sampleRate);
    const auto frames = static_cast<std::size_t>(cues.duration * sampleRate);
    SoundBuses buses(frames, sampleRate);
    if (layers.contains(Layers::swell)) renderSwell(cues, buses);
    if (layers.contains(Layers::impact)) renderImpact(cues, buses);
    if (layers.contains(Layers::clicks)) renderClicks(cues, buses);
    if (layers.contains(Layers::handOver)) renderHandOver(cues, buses);

    IntroSoundBuffer buffer;
    buffer.sampleRate = sampleRate;
    buffer.left = soundReverb(buses.sendLeft, sampleRate, 0);
    // The right side's delays are 0.53 ms longer.
    buffer.right = soundReverb(buses.sendRight, sampleRate, 0.00053);
    // A 30 ms fade-in from 0 and a 250 ms fade-out that reaches 0 on the last frame.
    const auto fadeIn = static_cast<float>(0.03 * sampleRate);
    const auto fadeOut = static_cast<float>(0.25 * sampleRate);
    for (std::size_t k = 0; k < frames; ++k) {
        // The smallest factor wins, so the two fades may overlap in a very short film. `frames - 1
        // - k` cannot wrap, since the loop runs only for k below `frames`.
        const float fade = std::min({static_cast<float>(k) / fadeIn, 1.0f, static_cast<float>(frames - 1 - k) / fadeOut});
        buffer.left[k] = (buffer.left[k] * 0.22f + buses.dryLeft[k]) * fade;
        buffer.right[k] = (buffer.right[k] * 0.22f + buses.dryRight[k]) * fade;
    }

    // A part of the mix takes the full mix's gain, so that it keeps its level in it.
    const float peak = layers == Layers::all ? buffer.peak() : render(cues, Layers::all, sampleRate).unscaledPeak;
    // A peak of 0.8 gives a gain of 0.625. A silent or empty mix has peak 0 and gets gain 0
    // instead of a division by 0.
    const float gain = peak > 0 ? level / peak : 0.0f;
    for (float& sample : buffer.left) sample *= gain;
    for (float& sample : buffer.right) sample *= gain;
    // Holds the full mix's peak before the gain, also for a partial selection; the inner call
    // above hands its result back through this field.
    buffer.unscaledPeak = peak;
    return buffer;
}

}  // namespace velmo::IntroSound
