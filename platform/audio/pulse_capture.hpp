#pragma once
// Recording from the sound server through libpulse-simple: PulseAudio, or PipeWire's pulse server,
// which speaks the same protocol. Reads block until a whole block of frames has been recorded, so
// a capture belongs to a thread of its own.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/audio/pcm_buffer.hpp"

namespace velmo {

// No server answered, or it has no source to record from; what() carries libpulse's reason.
class PulseCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PulseCapture {
public:
    struct Options {
        // The server's address ("unix:/run/user/1000/pulse/native"); none: libpulse's own choice
        // (PULSE_SERVER, then the user's server).
        std::optional<std::string> server{};
        // The source to record from; none: the server's default source.
        std::optional<std::string> device{};
        // The format asked for; the server converts from its source's own.
        unsigned sampleRate = 48000;
        unsigned channelCount = 1;
    };

    // Connects and starts recording; throws PulseCaptureError when it cannot.
    explicit PulseCapture(const Options& options);
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;
    ~PulseCapture();

    [[nodiscard]] double sampleRate() const noexcept { return sampleRate_; }
    [[nodiscard]] std::size_t channelCount() const noexcept { return channelCount_; }

    // The next `frames` frames, waiting until they are recorded; nothing when the connection
    // failed meanwhile.
    [[nodiscard]] std::optional<PcmBuffer> read(std::size_t frames);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    double sampleRate_;
    std::size_t channelCount_;
};

}  // namespace velmo
