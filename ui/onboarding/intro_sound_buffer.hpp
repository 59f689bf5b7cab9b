#pragma once
#include <optional>
#include <string>
#include <vector>

namespace velmo {

// The rendered intro sound: two channels of 32-bit float samples.
struct IntroSoundBuffer {
    double sampleRate = 0;  // frames per second
    std::vector<float> left{};
    std::vector<float> right{};  // as many samples as `left`
    // The largest absolute sample of the full mix before it was normalised.
    float unscaledPeak = 0;

    // Seconds: the left channel's frames over the sample rate (0 without frames).
    [[nodiscard]] double duration() const noexcept;
    // The largest absolute sample of both channels; 0 for an empty buffer.
    [[nodiscard]] float peak() const noexcept;
    // The root mean square of both channels over the frames from `from` up to `to` (seconds,
    // truncated to frames and kept inside the buffer); 0 when both fall on one frame. Throws
    // IntroSoundError (`rangeEndsBeforeStart`) when the end frame lies before the start frame or a
    // time is not a number.
    [[nodiscard]] float rms(double from, double to) const;
    // The time of the first frame with a sample whose absolute value exceeds the threshold.
    [[nodiscard]] std::optional<double> firstSound(float above) const noexcept;
    // The bytes of a WAV file: RIFF, 16-bit little-endian stereo PCM. Throws IntroSoundError when
    // the sample rate is not a finite number in [0, 2^30), the frames do not fit the header's
    // sizes, or the right channel is shorter than the left.
    [[nodiscard]] std::string wavData() const;

    bool operator==(const IntroSoundBuffer&) const = default;
};

}  // namespace velmo
