#include "platform/audio/pcm_buffer.hpp"

#include <algorithm>
#include <utility>

namespace velmo {

PcmBuffer::PcmBuffer(std::vector<std::vector<float>> channels, double sampleRate)
    : channels_(std::move(channels)), sampleRate_(sampleRate) {
    if (channels_.empty()) return;
    frameCount_ = std::ranges::min_element(channels_, {}, &std::vector<float>::size)->size();
    for (auto& samples : channels_) samples.resize(frameCount_);
}

std::span<const float> PcmBuffer::channel(std::size_t index) const noexcept {
    if (index >= channels_.size()) return {};
    return channels_[index];
}

}  // namespace velmo
