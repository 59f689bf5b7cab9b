#pragma once
// The live microphone: the sound server's default source (or a chosen one) recorded on a thread
// of the source's own, in chunks of a tenth of a second. The chunk stream keeps the newest 256
// undelivered chunks, so a consumer that falls behind loses the oldest audio, never memory.
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include "core/dictation/dictation_audio_source.hpp"
#include "platform/audio/pulse_capture.hpp"

namespace velmo {

class AsyncRuntime;

class MicrophoneSource final : public DictationAudioSource {
public:
    // Chunks kept while the consumer lags: about 25.6 seconds of audio.
    static constexpr std::size_t kKeptChunks = 256;

    // Connecting and stopping wait on the blocking pool of `runtime`.
    explicit MicrophoneSource(PulseCapture::Options options = {});
    MicrophoneSource(PulseCapture::Options options, AsyncRuntime& runtime);
    MicrophoneSource(const MicrophoneSource&) = delete;
    MicrophoneSource& operator=(const MicrophoneSource&) = delete;
    // Stops a recording still running.
    ~MicrophoneSource() override;

    [[nodiscard]] bool usesMicrophone() const override { return true; }
    // Stops the recording of an earlier start first, so one recording thread at most is alive.
    // Throws microphoneUnavailable when no server answers or it has nothing to record from; nothing
    // is then stored.
    asio::awaitable<AsyncStream<AudioChunk>> start() override;
    // The recording thread has ended before the stream finishes, so no chunk follows the end.
    // Does nothing when not recording.
    asio::awaitable<void> stop() override;

    [[nodiscard]] bool isRecording() const;

private:
    class Recording;

    PulseCapture::Options options_;
    AsyncRuntime& runtime_;
    mutable std::mutex recordingMutex_;
    std::unique_ptr<Recording> recording_;
    std::mutex continuationMutex_;
    std::optional<AsyncStream<AudioChunk>::Continuation> continuation_;
};

}  // namespace velmo
