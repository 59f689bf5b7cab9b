/*
 * Cuts a sound file into chunks by reading a tenth of a second of frames per call until a read
 * gives nothing.
 */
#include "core/dictation/file_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace velmo {

FileReader::FileReader(SoundFile file) : file_(std::move(file)) {}

std::optional<AudioChunk> FileReader::next() {
    // 44100 Hz gives 4410 frames. A rate below 10 would truncate to 0 frames, which next would
    // take for the end, hence the minimum of 1.
    const auto capacity = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(file_.sampleRate() / 10));
    auto buffer = file_.read(capacity);
    if (!buffer || buffer->frameCount() == 0) return std::nullopt;
    return AudioChunk(std::make_shared<const PcmBuffer>(std::move(*buffer)));
}

}  // namespace velmo
