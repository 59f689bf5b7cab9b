#pragma once
// An audio file as a dictation source: the file's chunks of a tenth of a second, either as fast
// as they can be read or paced at recording speed. Paced chunks go out against absolute
// deadlines (the start plus the durations before each chunk) on the injected monotonic clock, so
// a late wake-up delays only the chunk it was waiting for.
#include <filesystem>
#include <mutex>
#include <optional>

#include "core/dictation/dictation_audio_source.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/async/uptime_clock.hpp"

namespace velmo {

class AsyncRuntime;

class AudioFileSource final : public DictationAudioSource {
public:
    // The reading runs on the workers of `runtime`, its file reads on the runtime's blocking pool.
    AudioFileSource(std::filesystem::path file, bool realTime);
    AudioFileSource(std::filesystem::path file, bool realTime, AsyncRuntime& runtime, Uptime uptime, Sleep sleep);
    AudioFileSource(const AudioFileSource&) = delete;
    AudioFileSource& operator=(const AudioFileSource&) = delete;
    ~AudioFileSource() override;

    [[nodiscard]] bool usesMicrophone() const override { return false; }
    // Cancels an earlier reading first, whose stream then ends. Throws audioFileUnreadable when
    // the file is missing, unreadable or not audio.
    asio::awaitable<AsyncStream<AudioChunk>> start() override;
    // Cancels the reading and ends its stream at once; no chunk follows.
    asio::awaitable<void> stop() override;

    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
    [[nodiscard]] bool realTime() const noexcept { return realTime_; }

private:
    struct Reading {
        Task task;
        AsyncStream<AudioChunk>::Continuation continuation;
    };
    void cancelReading();

    const std::filesystem::path file_;
    const bool realTime_;
    AsyncRuntime& runtime_;
    Uptime uptime_;
    Sleep sleep_;
    std::mutex readingMutex_;
    std::optional<Reading> reading_;
};

}  // namespace velmo
