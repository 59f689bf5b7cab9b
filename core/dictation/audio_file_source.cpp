#include "core/dictation/audio_file_source.hpp"

#include <memory>
#include <string_view>
#include <utility>

#include "core/dictation/detail/dictation_logger.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/file_reader.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace {

// Reads the file to its end, or until cancelled; a paced reading sleeps until each next chunk's
// deadline, which only the sum of the chunk durations moves.
asio::awaitable<void> feed(std::shared_ptr<FileReader> reader, AsyncStream<AudioChunk>::Continuation continuation,
                           bool realTime, AsyncRuntime& runtime, Uptime uptime, Sleep sleep) {
    Duration deadline = uptime();
    for (;;) {
        auto read = [reader] { return reader->next(); };
        auto chunk = co_await runtime.runBlocking(std::move(read));
        if (!chunk) break;
        const auto duration = std::chrono::duration<double>(chunk->duration());
        continuation.yield(std::move(*chunk));
        if (!realTime) continue;
        deadline += std::chrono::duration_cast<Duration>(duration);
        const Duration left = deadline - uptime();
        // A sleep cut short by the cancellation is the end of the reading, not an error.
        if (left > Duration::zero() && !co_await sleptOut(sleep, left)) break;
        if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) break;
    }
    continuation.finish();
}

}  // namespace

AudioFileSource::AudioFileSource(std::filesystem::path file, bool realTime)
    : AudioFileSource(std::move(file), realTime, AsyncRuntime::shared(), systemUptime(), systemUptimeSleep()) {}

AudioFileSource::AudioFileSource(std::filesystem::path file, bool realTime, AsyncRuntime& runtime, Uptime uptime,
                                 Sleep sleep)
    : file_(std::move(file)), realTime_(realTime), runtime_(runtime), uptime_(std::move(uptime)),
      sleep_(std::move(sleep)) {}

AudioFileSource::~AudioFileSource() { cancelReading(); }

void AudioFileSource::cancelReading() {
    std::optional<Reading> reading;
    {
        std::lock_guard lock(readingMutex_);
        reading = std::exchange(reading_, std::nullopt);
    }
    if (!reading) return;
    reading->task.cancel();
    // Ended here too: a task cancelled before it first ran would never end the stream itself.
    reading->continuation.finish();
}

asio::awaitable<AsyncStream<AudioChunk>> AudioFileSource::start() {
    cancelReading();
    auto open = [file = file_]() -> std::shared_ptr<FileReader> {
        try {
            return std::make_shared<FileReader>(SoundFile(file));
        } catch (const SoundFileError& error) {
            detail::dictationLogger().error("The audio file cannot be read: %{public}s", std::string_view(error.what()));
            return nullptr;
        }
    };
    auto reader = co_await runtime_.runBlocking(std::move(open));
    if (!reader) throw DictationFailure(DictationError::audioFileUnreadable);
    auto [stream, continuation] = AsyncStream<AudioChunk>::make();
    auto body = [reader, continuation = continuation, realTime = realTime_, &runtime = runtime_, uptime = uptime_,
                 sleep = sleep_]() { return feed(reader, continuation, realTime, runtime, uptime, sleep); };
    auto task = Task::spawn(runtime_.workers(), std::move(body));
    std::optional<Reading> replaced;
    {
        std::lock_guard lock(readingMutex_);
        replaced = std::exchange(reading_, Reading{task, continuation});
    }
    // Two starts at once: the one that stored first loses its reading now.
    if (replaced) {
        replaced->task.cancel();
        replaced->continuation.finish();
    }
    co_return std::move(stream);
}

asio::awaitable<void> AudioFileSource::stop() {
    cancelReading();
    co_return;
}

}  // namespace velmo
