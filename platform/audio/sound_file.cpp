/*
 * Opens a file through libsndfile, takes its format from the header and reads blocks of
 * interleaved floats that are split into channels. The end of the file gives a short or empty
 * buffer, while a read error gives no buffer at all.
 */
#include "platform/audio/sound_file.hpp"

#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

namespace velmo {

struct SoundFile::Handle {
    SNDFILE* file = nullptr;
    ~Handle() {
        if (file != nullptr) sf_close(file);
    }
};

SoundFile::SoundFile(const std::filesystem::path& path) : handle_(std::make_unique<Handle>()) {
    SF_INFO info{};
    handle_->file = sf_open(path.c_str(), SFM_READ, &info);
    // With no open file to ask, a null handle makes libsndfile tell why the last open failed.
    if (handle_->file == nullptr) throw SoundFileError(sf_strerror(nullptr));
    if (info.samplerate <= 0 || info.channels <= 0) throw SoundFileError("the file holds no audio format");
    sampleRate_ = info.samplerate;
    channelCount_ = static_cast<std::size_t>(info.channels);
    frameCount_ = info.frames > 0 ? static_cast<std::size_t>(info.frames) : 0;
}

SoundFile::SoundFile(SoundFile&&) noexcept = default;
SoundFile& SoundFile::operator=(SoundFile&&) noexcept = default;
SoundFile::~SoundFile() = default;

std::optional<PcmBuffer> SoundFile::read(std::size_t frames) {
    // A moved-from object has no handle and answers with an empty buffer, as at the end of the
    // file.
    if (!handle_ || frames == 0) return PcmBuffer({}, sampleRate_);
    std::vector<float> interleaved(frames * channelCount_);
    const sf_count_t got = sf_readf_float(handle_->file, interleaved.data(), static_cast<sf_count_t>(frames));
    // libsndfile answers a read error with a short read; only its error state tells them apart.
    if (got < 0 || (static_cast<std::size_t>(got) < frames && sf_error(handle_->file) != SF_ERR_NO_ERROR)) {
        return std::nullopt;
    }
    const auto count = static_cast<std::size_t>(got);
    // Only the frames read are passed on; the rest of the block is zeros and would sound like
    // added silence.
    return PcmBuffer::fromInterleaved(std::span<const float>(interleaved.data(), count * channelCount_), channelCount_,
                                      sampleRate_);
}

}  // namespace velmo
