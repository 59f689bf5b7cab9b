/*
 * Replays a fixed list of chunks through a new stream at every start. start() queues the whole
 * list, then keeps the producing end under a mutex, where continuation() copies it and stop()
 * takes it away.
 */
#include "core/dictation/scripted_audio_source.hpp"

#include <utility>

namespace velmo {

ScriptedAudioSource::ScriptedAudioSource(std::vector<AudioChunk> chunks, bool endsByItself, bool usesMicrophone)
    : chunks_(std::move(chunks)), endsByItself_(endsByItself), usesMicrophone_(usesMicrophone) {}

ScriptedAudioSource::ScriptedAudioSource(int count, bool endsByItself, bool usesMicrophone, float level)
    : ScriptedAudioSource(
          std::vector<AudioChunk>(count > 0 ? static_cast<std::size_t>(count) : 0, AudioChunk(nullptr, 0.1, level)),
          endsByItself, usesMicrophone) {}

asio::awaitable<AsyncStream<AudioChunk>> ScriptedAudioSource::start() {
    auto [stream, continuation] = AsyncStream<AudioChunk>::make();
    for (const auto& chunk : chunks_) continuation.yield(chunk);
    if (endsByItself_) continuation.finish();
    {
        std::lock_guard lock(continuationMutex_);
        // Replaces the end kept by an earlier start, so stop() finishes only the latest stream.
        continuation_ = continuation;
    }
    {
        std::lock_guard lock(startsMutex_);
        ++starts_;
    }
    co_return std::move(stream);
}

asio::awaitable<void> ScriptedAudioSource::stop() {
    std::optional<AsyncStream<AudioChunk>::Continuation> taken;
    {
        std::lock_guard lock(continuationMutex_);
        // Emptied under the lock but finished outside it; a second stop() finds nothing to finish.
        taken = std::exchange(continuation_, std::nullopt);
    }
    if (taken) taken->finish();
    co_return;
}

std::optional<AsyncStream<AudioChunk>::Continuation> ScriptedAudioSource::continuation() const {
    std::lock_guard lock(continuationMutex_);
    return continuation_;
}

int ScriptedAudioSource::starts() const {
    std::lock_guard lock(startsMutex_);
    return starts_;
}

}  // namespace velmo
