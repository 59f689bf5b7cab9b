#include "core/dictation/audio_chunk.hpp"

#include <cmath>
#include <utility>

namespace velmo {
namespace {

// Written so that NaN, which fails every comparison, reads as 0.
float clampedLevel(float level) noexcept {
    if (!(level > 0)) return 0;
    return level > 1 ? 1 : level;
}

double chunkDuration(const PcmBuffer* buffer) noexcept {
    if (buffer == nullptr || !(buffer->sampleRate() > 0)) return 0;
    return static_cast<double>(buffer->frameCount()) / buffer->sampleRate();
}

}  // namespace

AudioChunk::AudioChunk(std::shared_ptr<const PcmBuffer> buffer, double duration, float level) noexcept
    : buffer_(std::move(buffer)), duration_(duration > 0 ? duration : 0), level_(clampedLevel(level)) {}

AudioChunk::AudioChunk(std::shared_ptr<const PcmBuffer> buffer) noexcept
    : AudioChunk(buffer, chunkDuration(buffer.get()), buffer ? levelOf(*buffer) : 0) {}

float AudioChunk::levelOf(const PcmBuffer& buffer) noexcept {
    const auto samples = buffer.channel(0);
    if (buffer.frameCount() == 0 || samples.empty()) return 0;
    float sum = 0;
    for (const float sample : samples) sum += sample * sample;
    return levelOfRms(std::sqrt(sum / static_cast<float>(buffer.frameCount())));
}

float AudioChunk::levelOfRms(float rms) noexcept {
    if (!(rms > 0)) return 0;
    return clampedLevel((20 * std::log10(rms) + 60) / 60);
}

}  // namespace velmo
