#pragma once
// One slice of audio on its way from a source to the recogniser, with its duration and its level
// on the meter, measured once where the chunk is made.
#include <memory>

#include "platform/audio/pcm_buffer.hpp"

namespace velmo {

class AudioChunk {
public:
    // A chunk of the given duration (seconds) and level, the level clamped into 0...1 and the
    // duration to at least 0. Scripted chunks carry no buffer.
    AudioChunk(std::shared_ptr<const PcmBuffer> buffer, double duration, float level) noexcept;
    // A chunk of a buffer: its frames over its sample rate (0 without a positive rate), at the
    // level of its first channel.
    explicit AudioChunk(std::shared_ptr<const PcmBuffer> buffer) noexcept;

    // The meter: 0 for silence at -60 dBFS or below, 1 for full scale, linear in decibels between,
    // read from the root mean square of the first channel. 0 for no frames or no channel.
    [[nodiscard]] static float levelOf(const PcmBuffer& buffer) noexcept;
    // The same scale for a root mean square; 0 for one that is not above 0.
    [[nodiscard]] static float levelOfRms(float rms) noexcept;

    [[nodiscard]] const std::shared_ptr<const PcmBuffer>& buffer() const noexcept { return buffer_; }
    [[nodiscard]] double duration() const noexcept { return duration_; }
    [[nodiscard]] float level() const noexcept { return level_; }

    // Chunks are equal when they hold the same buffer, not merely equal samples.
    bool operator==(const AudioChunk&) const = default;

private:
    std::shared_ptr<const PcmBuffer> buffer_;
    double duration_ = 0;
    float level_ = 0;
};

}  // namespace velmo
