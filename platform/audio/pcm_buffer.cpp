/*
 * Both ways of building a buffer end in the constructor, which makes all channels equally long, so
 * reading a channel only has to check its index.
 */
#include "platform/audio/pcm_buffer.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

PcmBuffer::PcmBuffer(std::vector<std::vector<float>> channels, double sampleRate)
    : channels_(std::move(channels)), sampleRate_(sampleRate) {
    if (channels_.empty()) return;
    // Longer channels lose their end and nothing is padded: lengths 3 and 2 give 2 frames. The
    // return above is needed because an empty list has no minimum to dereference.
    frameCount_ = std::ranges::min_element(channels_, {}, &std::vector<float>::size)->size();
    for (auto& samples : channels_) samples.resize(frameCount_);
}

PcmBuffer PcmBuffer::fromInterleaved(std::span<const float> samples, std::size_t channelCount, double sampleRate) {
    if (channelCount == 0) return PcmBuffer({}, sampleRate);
    // Integer division drops a partial frame: 7 samples in 2 channels give 3 frames.
    const std::size_t frames = samples.size() / channelCount;
    std::vector<std::vector<float>> channels(channelCount, std::vector<float>(frames));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t channel = 0; channel < channelCount; ++channel) {
            channels[channel][frame] = samples[frame * channelCount + channel];
        }
    }
    return PcmBuffer(std::move(channels), sampleRate);
}

std::span<const float> PcmBuffer::channel(std::size_t index) const noexcept {
    if (index >= channels_.size()) return {};
    return channels_[index];
}

}  // namespace velmo
