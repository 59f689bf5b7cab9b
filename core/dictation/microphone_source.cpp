/*
 * Records from the sound server on a thread of its own and hands the samples to the caller as a
 * stream of chunks. start ends any earlier recording, connects, and stores the new Recording and a
 * continuation of its stream; stop takes both out again, joins the thread and finishes the stream.
 * Each of the two members has its own mutex, held just long enough to set, move or test it.
 * Connecting and joining can block, so start and stop pass them to the runtime's runBlocking.
 */
#include "core/dictation/microphone_source.hpp"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>
#include <utility>

#include "core/dictation/detail/dictation_logger.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

// One capture and the thread reading it. The thread yields into the stream and takes no lock of
// the source's; it ends at the stop flag's next check (within a chunk) or when the server goes.
class MicrophoneSource::Recording {
public:
    Recording(std::unique_ptr<PulseCapture> capture, AsyncStream<AudioChunk>::Continuation continuation)
        : capture_(std::move(capture)) {
        // A tenth of a second, truncated to a whole frame count: 4800 frames at 48 kHz.
        const auto frames = static_cast<std::uint32_t>(capture_->sampleRate() / 10);
        // Started in the body, once capture_ and stopping_ are initialised, since the thread uses
        // both through `this`. The object must therefore stay at its address, and copying is
        // deleted.
        thread_ = std::thread([this, frames, continuation = std::move(continuation)] {
            while (!stopping_.load(std::memory_order_acquire)) {
                auto samples = capture_->read(frames);
                if (!samples) {
                    detail::dictationLogger().error("The recording ended: the sound server stopped answering");
                    continuation.finish();
                    return;
                }
                continuation.yield(AudioChunk(std::make_shared<const PcmBuffer>(std::move(*samples))));
            }
        });
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    ~Recording() { stopAndJoin(); }

    void stopAndJoin() {
        stopping_.store(true, std::memory_order_release);
        // The check allows a second call: after stop has joined the thread, the destructor comes
        // through here again and finds nothing to join.
        if (thread_.joinable()) thread_.join();
    }

private:
    std::unique_ptr<PulseCapture> capture_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

MicrophoneSource::MicrophoneSource(PulseCapture::Options options)
    : MicrophoneSource(std::move(options), AsyncRuntime::shared()) {}

MicrophoneSource::MicrophoneSource(PulseCapture::Options options, AsyncRuntime& runtime)
    : options_(std::move(options)), runtime_(runtime) {}

MicrophoneSource::~MicrophoneSource() {
    std::unique_ptr<Recording> recording;
    {
        std::lock_guard lock(recordingMutex_);
        recording = std::move(recording_);
    }
    // Joins the thread outside the lock, as that can take as long as a read in progress, and
    // before the stream is finished below.
    recording.reset();
    std::lock_guard lock(continuationMutex_);
    if (continuation_) continuation_->finish();
}

asio::awaitable<AsyncStream<AudioChunk>> MicrophoneSource::start() {
    // Ends a recording still running and finishes its stream, so the members set below do not
    // replace live ones.
    co_await stop();
    auto [stream, continuation] = AsyncStream<AudioChunk>::makeKeepingNewest(kKeptChunks);
    // The options are copied into the lambda, so the blocking job does not reach back into the
    // source.
    auto connect = [options = options_]() -> std::unique_ptr<PulseCapture> {
        try {
            return std::make_unique<PulseCapture>(options);
        } catch (const PulseCaptureError& error) {
            detail::dictationLogger().error("The microphone is unavailable: %{public}s", std::string_view(error.what()));
            return nullptr;
        }
    };
    auto capture = co_await runtime_.runBlocking(std::move(connect));
    // Thrown before either member is set, so a failed start leaves the source not recording.
    if (!capture) throw DictationFailure(DictationError::microphoneUnavailable);
    // The thread starts reading here, so chunks can enter the stream before the caller has
    // received it.
    auto recording = std::make_unique<Recording>(std::move(capture), continuation);
    {
        std::lock_guard lock(recordingMutex_);
        recording_ = std::move(recording);
    }
    {
        std::lock_guard lock(continuationMutex_);
        continuation_ = continuation;
    }
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    co_return std::move(stream);
}

asio::awaitable<void> MicrophoneSource::stop() {
    // Shared so that the join job holds the recording too while this coroutine is suspended.
    std::shared_ptr<Recording> recording;
    {
        std::lock_guard lock(recordingMutex_);
        recording = std::move(recording_);
    }
    // Joining waits for the read in progress, up to a chunk's length: off the caller's thread.
    if (recording) {
        auto join = [recording] { recording->stopAndJoin(); };
        co_await runtime_.runBlocking(std::move(join));
    }
    std::optional<AsyncStream<AudioChunk>::Continuation> continuation;
    {
        std::lock_guard lock(continuationMutex_);
        // Emptied under the lock, so of two overlapping stops just one gets the continuation. It
        // is finished after the join, when the thread can no longer yield.
        continuation = std::exchange(continuation_, std::nullopt);
    }
    if (continuation) continuation->finish();
}

bool MicrophoneSource::isRecording() const {
    std::lock_guard lock(recordingMutex_);
    return recording_ != nullptr;
}

}  // namespace velmo
