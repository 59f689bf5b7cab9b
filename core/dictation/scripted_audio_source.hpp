#pragma once
#include <mutex>
#include <optional>
#include <vector>

#include "core/dictation/dictation_audio_source.hpp"

namespace velmo {

// A source that delivers a fixed list of chunks at every start, as fast as they are read, and
// records how often it started. Silence is measured in chunk durations, so quiet still comes
// after three seconds' worth of chunks.
class ScriptedAudioSource final : public DictationAudioSource {
public:
    // endsByItself: the stream finishes after the last chunk, as a file does; otherwise it stays
    // open until stop(), as a microphone does.
    ScriptedAudioSource(std::vector<AudioChunk> chunks, bool endsByItself, bool usesMicrophone);
    // `count` chunks of 0.1 s without a buffer, at the level (clamped into 0...1).
    ScriptedAudioSource(int count, bool endsByItself, bool usesMicrophone, float level);

    [[nodiscard]] bool usesMicrophone() const override { return usesMicrophone_; }
    // Never throws.
    asio::awaitable<AsyncStream<AudioChunk>> start() override;
    asio::awaitable<void> stop() override;

    [[nodiscard]] const std::vector<AudioChunk>& chunks() const noexcept { return chunks_; }
    [[nodiscard]] bool endsByItself() const noexcept { return endsByItself_; }
    // The producing end of the last stream handed out, until stop() takes it.
    [[nodiscard]] std::optional<AsyncStream<AudioChunk>::Continuation> continuation() const;
    [[nodiscard]] int starts() const;

private:
    const std::vector<AudioChunk> chunks_;
    const bool endsByItself_;
    const bool usesMicrophone_;
    mutable std::mutex continuationMutex_;
    std::optional<AsyncStream<AudioChunk>::Continuation> continuation_;
    mutable std::mutex startsMutex_;
    int starts_ = 0;
};

}  // namespace velmo
