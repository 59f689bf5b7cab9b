#pragma once
// Audio as sources deliver it and recognisers read it: float samples, one array per channel, all
// of one length, at one sample rate. Chunks hold a buffer through a shared pointer, so it travels
// from the source to the recogniser without being copied.
#include <cstddef>
#include <span>
#include <vector>

namespace velmo {

class PcmBuffer {
public:
    PcmBuffer() = default;
    // Channels longer than the shortest are cut to it, so that every channel holds frameCount()
    // samples.
    PcmBuffer(std::vector<std::vector<float>> channels, double sampleRate);
    // Frames of `channelCount` samples each, one after another, as files and sound servers
    // deliver them; a partial last frame is dropped.
    [[nodiscard]] static PcmBuffer fromInterleaved(std::span<const float> samples, std::size_t channelCount,
                                                   double sampleRate);

    [[nodiscard]] std::size_t frameCount() const noexcept { return frameCount_; }
    [[nodiscard]] std::size_t channelCount() const noexcept { return channels_.size(); }
    // Frames per second; a buffer made without one has 0.
    [[nodiscard]] double sampleRate() const noexcept { return sampleRate_; }
    // The samples of one channel; empty past the last channel.
    [[nodiscard]] std::span<const float> channel(std::size_t index) const noexcept;

    bool operator==(const PcmBuffer&) const = default;

private:
    std::vector<std::vector<float>> channels_;
    std::size_t frameCount_ = 0;
    double sampleRate_ = 0;
};

}  // namespace velmo
