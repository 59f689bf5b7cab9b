/*
 * Measures a rendered stereo buffer and turns it into the bytes of a WAV file. Times become frame
 * indices by truncation and are clipped to the buffer before samples are read. The level and onset
 * queries look only at frames both channels have, while the export takes its length from the left
 * channel.
 */
#include "ui/onboarding/intro_sound_buffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/audio/wav_header.hpp"
#include "ui/onboarding/intro_sound_error.hpp"

namespace velmo {
namespace {

// A time as a frame index, truncated as the sound's frames are; kept in double so that no time
// overflows an integer before it is bounded by the buffer.
double soundFrameAt(double seconds, double sampleRate) noexcept { return std::trunc(seconds * sampleRate); }

// The 16-bit PCM sample of a float sample: full scale is 32767 on both sides, so -1 gives -32767.
std::int16_t pcmSample(float sample) noexcept {
    // A sample that is not a number would make the conversion undefined; it is silence.
    if (std::isnan(sample)) return 0;
    // Also catches positive infinity; the lower bound in the next line does the same for negative
    // infinity. The cast drops the fraction, so 0.5 gives 16383.
    if (sample >= 1) return 32767;
    return static_cast<std::int16_t>(std::max(sample, -1.0f) * 32767.0f);
}

}  // namespace

double IntroSoundBuffer::duration() const noexcept {
    // Returns before the division, so an empty buffer never depends on its sample rate.
    if (left.empty()) return 0;
    return static_cast<double>(left.size()) / sampleRate;
}

float IntroSoundBuffer::peak() const noexcept {
    float largest = 0;
    // A sample that is not a number fails the comparison inside std::max and is passed over.
    for (const float sample : left) largest = std::max(largest, std::abs(sample));
    for (const float sample : right) largest = std::max(largest, std::abs(sample));
    return largest;
}

float IntroSoundBuffer::rms(double from, double to) const {
    const double frames = static_cast<double>(std::min(left.size(), right.size()));
    const double start = std::max(0.0, soundFrameAt(from, sampleRate));
    const double end = std::min(frames, soundFrameAt(to, sampleRate));
    // The times are tested for NaN themselves, because the clipping above would turn a NaN into a
    // buffer edge. A range that starts after the last frame also ends up here, as its end is
    // clipped to below its start.
    if (std::isnan(from) || std::isnan(to) || end < start) {
        throw IntroSoundError(IntroSoundError::Case::rangeEndsBeforeStart,
                              "from " + std::to_string(from) + " s to " + std::to_string(to) + " s");
    }
    // Both times fall on the same frame; the mean would be 0 / 0.
    if (end == start) return 0;
    const auto first = static_cast<std::size_t>(start);
    const auto last = static_cast<std::size_t>(end);
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) {
        sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
    }
    // One mean over both channels, hence twice the frame count.
    return static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(last - first))));
}

std::optional<double> IntroSoundBuffer::firstSound(float above) const noexcept {
    const std::size_t frames = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < frames; ++i) {
        // Strictly louder than `above`: a sample equal to it does not count.
        if (std::abs(left[i]) > above || std::abs(right[i]) > above) return static_cast<double>(i) / sampleRate;
    }
    return std::nullopt;
}

std::string IntroSoundBuffer::wavData() const {
    if (!std::isfinite(sampleRate) || sampleRate < 0 || sampleRate >= 1073741824.0) {
        throw IntroSoundError(IntroSoundError::Case::sampleRateOutOfRange, std::to_string(sampleRate) + " Hz");
    }
    // 64 bits wide, so that 4 * frames cannot wrap before the comparison.
    const std::uint64_t frames = left.size();
    if (4 * frames + 36 > std::numeric_limits<std::uint32_t>::max()) {
        throw IntroSoundError(IntroSoundError::Case::tooLongForWav, std::to_string(frames) + " frames");
    }
    // The loop below indexes the right channel by the left one's length. A longer right channel is
    // accepted and its surplus is not written.
    if (right.size() < left.size()) {
        throw IntroSoundError(IntroSoundError::Case::channelsDiffer,
                              std::to_string(left.size()) + " left, " + std::to_string(right.size()) + " right");
    }
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto dataSize = static_cast<std::uint32_t>(4 * frames);
    std::string bytes;
    // 44 header bytes plus the samples: one second at 48 kHz takes 192044 bytes.
    bytes.reserve(44 + dataSize);
    WavHeader{.channels = 2, .sampleRate = rate, .dataBytes = dataSize}.appendTo(bytes);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Frames are interleaved, left before right. The cast to unsigned keeps the two's
        // complement bits, so -32767 is written as 0x8001.
        appendLittleEndian(bytes, static_cast<std::uint16_t>(pcmSample(left[i])), 2);
        appendLittleEndian(bytes, static_cast<std::uint16_t>(pcmSample(right[i])), 2);
    }
    return bytes;
}

}  // namespace velmo
