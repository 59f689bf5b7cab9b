/*
 * Synthesises short sounds from pulse descriptions and saves them as wave files.
 * prepareFeedbackSounds walks the moments: variants renders three detuned versions of each sound,
 * wavData turns the floats into 16-bit PCM, and ReplacedFiles puts them in the folder. Rendering
 * keeps no state between calls, so equal input gives equal samples. A filesystem error while the
 * folder is prepared ends the run with an empty map, while one in writing a file costs just that
 * file.
 */
#include "ui/feedback/feedback_sound.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string_view>

#include "platform/audio/wav_header.hpp"
#include "platform/files/private_file.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace FeedbackSound {
namespace {

// xorshift64* noise, one state per buffer carried from pulse to pulse.
class FeedbackNoise {
public:
    // The shift keeps the top 53 bits, as many as a double holds exactly, so u lies in [0, 1) and
    // the result in [-1, 1).
    double draw() noexcept {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const double u = static_cast<double>((state_ * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
        return 2 * u - 1;
    }

private:
    // Must not be zero, or xorshift would give zero for ever. Being fixed, it makes each render
    // repeatable.
    std::uint64_t state_ = 0x9E3779B9ULL;
};

}  // namespace

std::vector<float> render(const FeedbackSoundSpec& spec, double detune, double sampleRate) {
    const double length = std::ceil(spec.duration() * sampleRate);
    // Negated so that a NaN length also ends here, before the cast to an integer.
    if (!(length >= 1)) return {};
    const auto count = static_cast<std::size_t>(length);
    std::vector<double> samples(count, 0.0);
    FeedbackNoise noise;
    for (const SoundPulse& pulse : spec.pulses) {
        const auto start = static_cast<std::size_t>(pulse.delay * sampleRate);
        const auto n = static_cast<std::size_t>(pulse.decay * FeedbackTokens::tailDecays * sampleRate);
        if (n == 0) continue;
        const double f = pulse.pitch * detune;
        // Coefficient of a one-pole low-pass filter on the noise, which opens with the pitch: at a
        // rate of 44100, a pitch of 1000 gives about 0.09, and from 11025 up the noise passes
        // unfiltered.
        const double alpha = std::min(1.0, 4 * f / sampleRate);
        const double releaseStart = (1 - FeedbackTokens::releaseFraction) * static_cast<double>(n);
        const double fall = static_cast<double>(n) - releaseStart;
        double smoothed = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = start + j;
            const double t = static_cast<double>(j) / sampleRate;
            // The attack rises from 0, so a pulse starts without a jump. The release falls along
            // half a cosine over the last part of the pulse and is 0.5 halfway through it.
            const double attack = std::min(1.0, static_cast<double>(j) / (FeedbackTokens::attack * sampleRate));
            const double v = std::max(0.0, static_cast<double>(j) - releaseStart) / fall;
            const double release = v > 1 ? 0 : 0.5 + 0.5 * std::cos(std::numbers::pi * v);
            double tone = 0;
            for (const auto& partial : FeedbackTokens::partials) {
                // A higher partial fades sooner: at twice the pitch it decays twice as fast.
                tone += std::exp(-t * partial.ratio / pulse.decay) * partial.amplitude *
                        std::sin(2 * std::numbers::pi * f * partial.ratio * t);
            }
            // start and n are cut to whole samples separately from count, so the pulse's end is
            // checked against the buffer here.
            if (i >= count) break;
            smoothed += (noise.draw() - smoothed) * alpha;
            const double noisePart = 2 * std::exp(-t / (FeedbackTokens::noiseDecayRatio * pulse.decay)) * smoothed * pulse.noise;
            // Added rather than assigned, so that overlapping pulses mix.
            samples[i] += (tone * (1 - pulse.noise) + noisePart) * attack * release * pulse.level;
        }
    }
    double peak = 0;
    for (const double sample : samples) peak = std::max(peak, std::abs(sample));
    // Scaling by the measured peak sets the level whatever the mix: -42 dB gives 10^-2.1, about
    // 0.0079. A silent buffer keeps scale 1, which avoids dividing by zero.
    const double scale = peak > 0 ? std::pow(10.0, spec.peakDecibels / 20) / peak : 1.0;
    std::vector<float> result(count);
    std::transform(samples.begin(), samples.end(), result.begin(),
                   [scale](double sample) { return static_cast<float>(sample * scale); });
    return result;
}

std::optional<std::array<std::vector<float>, 3>> variants(FeedbackMoment moment) {
    const auto spec = FeedbackTokens::spec(moment).sound;
    if (!spec) return std::nullopt;
    std::array<std::vector<float>, 3> buffers;
    // The pitch factor does not enter the length, so the three buffers are equally long.
    for (std::size_t i = 0; i < kDetunes.size(); ++i) buffers[i] = render(*spec, kDetunes[i], kSampleRate);
    return buffers;
}

std::string wavData(const std::vector<float>& samples, double sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(2 * samples.size());
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::string out;
    out.reserve(44 + dataBytes);
    WavHeader{.channels = 1, .sampleRate = rate, .dataBytes = dataBytes}.appendTo(out);
    for (const float sample : samples) {
        std::int32_t value = 0;
        // NaN fails the comparison and so lands here with 1 and above. Casting it to an integer
        // would be undefined.
        if (!(sample < 1)) {
            value = 32767;  // also not a number
        } else if (sample <= -1) {
            value = -32767;
        } else {
            // The cast cuts toward zero: 0.5 gives 16383.5 and so 16383.
            value = static_cast<std::int32_t>(static_cast<double>(sample) * 32767.0);
        }
        // Going through uint16_t keeps the two's complement bits without sign extension: -32767
        // becomes 0x8001, stored as 01 80.
        appendLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))),
                           2);
    }
    return out;
}

}  // namespace FeedbackSound

std::map<FeedbackMoment, std::vector<std::filesystem::path>> prepareFeedbackSounds(
    const std::filesystem::path& folder) {
    static const Logger log("velmo", "Feedback");
    std::map<FeedbackMoment, std::vector<std::filesystem::path>> written;
    std::optional<ReplacedFiles> sounds;
    try {
        if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
        makePrivateDirectory(folder);
        // The folder holds the sounds alone: every wave file is one of them, and a killed run's
        // half-written ones go before these are written.
        sounds.emplace(folder, [](std::string_view name) { return name.ends_with(".wav"); });
    } catch (const std::filesystem::filesystem_error& error) {
        log.error("Feedback sounds not written: %{public}s", error.what());
        return written;
    }
    for (const FeedbackMoment moment : allCases<FeedbackMoment>()) {
        const auto buffers = FeedbackSound::variants(moment);
        if (!buffers) continue;
        for (std::size_t index = 0; index < buffers->size(); ++index) {
            const std::string name = std::string(rawValue(moment)) + "-" + std::to_string(index) + ".wav";
            const auto file = folder / name;
            try {
                sounds->replace(name, FeedbackSound::wavData((*buffers)[index], FeedbackSound::kSampleRate));
                // Reached only after replace succeeded, so a moment with no written file has no
                // entry. After a skipped variant, positions in the list no longer match the
                // numbers in the names.
                written[moment].push_back(file);
            } catch (const std::filesystem::filesystem_error&) {
                // A variant that cannot be written is skipped; the others still play.
            }
        }
    }
    return written;
}

}  // namespace velmo
