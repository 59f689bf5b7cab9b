#pragma once
// An audio file read through libsndfile (WAV, FLAC, Ogg and the other formats it knows), a block
// of frames at a time, as float samples per channel. The read position advances with every read.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/audio/pcm_buffer.hpp"

namespace velmo {

// The file is missing, unreadable or not audio; what() carries libsndfile's reason, for the log.
class SoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SoundFile {
public:
    // Opens the file for reading; throws SoundFileError when it cannot.
    explicit SoundFile(const std::filesystem::path& path);
    SoundFile(SoundFile&&) noexcept;
    SoundFile& operator=(SoundFile&&) noexcept;
    ~SoundFile();

    [[nodiscard]] double sampleRate() const noexcept { return sampleRate_; }
    [[nodiscard]] std::size_t channelCount() const noexcept { return channelCount_; }
    // Frames in the whole file, as its header tells.
    [[nodiscard]] std::size_t frameCount() const noexcept { return frameCount_; }

    // Up to `frames` frames from the read position: fewer at the end of the file, none past it;
    // nothing on a read error.
    [[nodiscard]] std::optional<PcmBuffer> read(std::size_t frames);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    double sampleRate_ = 0;
    std::size_t channelCount_ = 0;
    std::size_t frameCount_ = 0;
};

}  // namespace velmo
