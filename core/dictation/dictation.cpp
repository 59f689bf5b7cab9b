#include "core/dictation/dictation.hpp"

#include <asio/strand.hpp>
#include <asio/this_coro.hpp>

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "core/dictation/detail/dictation_logger.hpp"
#include "core/dictation/dictation_failure.hpp"
#include "core/dictation/quiet_meter.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

using ChunkStream = std::shared_ptr<AsyncStream<AudioChunk>>;
using EventOut = AsyncStream<DictationEvent>::Continuation;

// What the two tasks of one dictation share: the quiet meter, under the one lock of the pipeline,
// held for one meter update and never while an event is yielded.
struct PipelineState {
    std::mutex mutex;
    QuietMeter meter;
};

// Passes each chunk on to the recogniser and reports its level and any change of quiet; finishes
// the recogniser's audio when the source's stream ends or the dictation is cancelled.
asio::awaitable<void> forwardDictationAudio(ChunkStream chunks, AsyncStream<AudioChunk>::Continuation audio,
                                            EventOut events, std::shared_ptr<PipelineState> state) {
    try {
        while (auto chunk = co_await chunks->next()) {
            const float level = chunk->level();
            const double duration = chunk->duration();
            audio.yield(std::move(*chunk));
            events.yield(DictationEvent{DictationEvent::Level{level}});
            std::optional<bool> change;
            {
                std::lock_guard lock(state->mutex);
                change = state->meter.update(level, duration);
            }
            if (change) events.yield(DictationEvent{DictationEvent::Quiet{*change}});
        }
    } catch (...) {
        // A cancelled dictation stops reading here. A source whose stream fails has ended all the
        // same: the recogniser drains and the dictation finishes with what it heard.
        const auto error = std::current_exception();
        if (!isCancellation(error))
            detail::dictationLogger().error("Dictation audio ended with %{public}s", thrownTypeName(error));
    }
    audio.finish();
}

// Folds the recogniser's updates into the running transcript and ends the event stream: with the
// settled transcript once the audio task has ended too, or with the failure and the confirmed
// words. A cancelled dictation ends without a closing event.
asio::awaitable<void> recognizeDictationAudio(std::shared_ptr<SpeechRecognizing> recognizer, ChunkStream audio,
                                              DictationLanguage language, EventOut events,
                                              std::shared_ptr<PipelineState> state, Task audioTask) {
    const auto cancellation = co_await asio::this_coro::cancellation_state;
    DictationTranscript transcript;
    auto updates = recognizer->recognize(std::move(*audio), language);
    std::exception_ptr failure;
    try {
        while (auto update = co_await updates.next()) {
            transcript.apply(*update);
            if (!transcript.isBlank()) {
                std::optional<bool> change;
                {
                    std::lock_guard lock(state->mutex);
                    change = state->meter.heardSpeech();
                }
                if (change) events.yield(DictationEvent{DictationEvent::Quiet{*change}});
            }
            events.yield(DictationEvent{DictationEvent::Transcript{transcript}});
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (cancellationArrived(cancellation)) co_return;
        audioTask.cancel();
        detail::dictationLogger().notice("Dictation recognition failed with %{public}s", thrownTypeName(failure));
        events.yield(DictationEvent{DictationEvent::Failed{DictationFailure::caseOf(failure), transcript.confirmed()}});
        events.finish();
        co_return;
    }
    // Every level and quiet change comes before the end; a cancellation ends this wait by throwing.
    co_await audioTask.join();
    events.yield(DictationEvent{DictationEvent::Finished{transcript.settled()}});
    events.finish();
}

AsyncStream<DictationEvent> runDictation(AsyncStream<AudioChunk> chunks, std::shared_ptr<SpeechRecognizing> recognizer,
                                         DictationLanguage language, const asio::any_io_executor& executor) {
    auto [events, eventsOut] = AsyncStream<DictationEvent>::make();
    auto [audio, audioOut] = AsyncStream<AudioChunk>::make();
    auto state = std::make_shared<PipelineState>();
    // Shared, since a task's body is copied; each stream is read by its one task alone.
    auto source = std::make_shared<AsyncStream<AudioChunk>>(std::move(chunks));
    auto recognizerAudio = std::make_shared<AsyncStream<AudioChunk>>(std::move(audio));
    const auto audioTask = Task::spawn(executor, [source, audioOut = audioOut, eventsOut = eventsOut, state] {
        return forwardDictationAudio(source, audioOut, eventsOut, state);
    });
    const auto recognitionTask =
        Task::spawn(executor, [recognizer, recognizerAudio, language, eventsOut = eventsOut, state, audioTask] {
            return recognizeDictationAudio(recognizer, recognizerAudio, language, eventsOut, state, audioTask);
        });
    eventsOut.onTermination([audioTask, recognitionTask] {
        audioTask.cancel();
        recognitionTask.cancel();
    });
    return std::move(events);
}

}  // namespace

Dictation::Dictation(std::shared_ptr<DictationAudioSource> source, std::shared_ptr<SpeechRecognizing> recognizer,
                     std::shared_ptr<MicrophoneAccess> microphone)
    : Dictation(std::move(source), std::move(recognizer), std::move(microphone), AsyncRuntime::shared().workers()) {}

Dictation::Dictation(std::shared_ptr<DictationAudioSource> source, std::shared_ptr<SpeechRecognizing> recognizer,
                     std::shared_ptr<MicrophoneAccess> microphone, asio::any_io_executor executor)
    : source_(std::move(source)),
      recognizer_(std::move(recognizer)),
      microphone_(std::move(microphone)),
      executor_(std::move(executor)) {}

asio::awaitable<AsyncStream<DictationEvent>> Dictation::start(DictationLanguage language) const {
    // Optional, since co_spawn makes its result type before the body gives one.
    auto checkAndStart = [this, language]() -> asio::awaitable<std::optional<AsyncStream<DictationEvent>>> {
        switch (co_await recognizer_->modelState(language)) {
            case DictationModelState::installed: break;
            case DictationModelState::needsDownload: throw DictationFailure(DictationError::modelNotInstalled);
            case DictationModelState::unsupported: throw DictationFailure(DictationError::modelUnsupported);
        }
        if (source_->usesMicrophone()) co_await checkPermission();
        auto chunks = co_await source_->start();
        co_return runDictation(std::move(chunks), recognizer_, language, executor_);
    };
    auto events = co_await runOn(asio::make_strand(executor_), checkAndStart);
    co_return std::move(*events);
}

asio::awaitable<void> Dictation::checkPermission() const {
    if (!microphone_) throw DictationFailure(DictationError::microphoneDenied);
    switch (microphone_->status()) {
        case MicrophoneStatus::granted: co_return;
        case MicrophoneStatus::denied: throw DictationFailure(DictationError::microphoneDenied);
        case MicrophoneStatus::undetermined: break;
    }
    if (!co_await microphone_->requestAccess()) throw DictationFailure(DictationError::microphoneDenied);
}

asio::awaitable<void> Dictation::stop() const { co_await source_->stop(); }

asio::awaitable<bool> Dictation::canUseMicrophone(bool asking) const {
    if (!source_->usesMicrophone()) co_return true;
    if (!microphone_) co_return false;
    switch (microphone_->status()) {
        case MicrophoneStatus::granted: co_return true;
        case MicrophoneStatus::denied: co_return false;
        case MicrophoneStatus::undetermined: break;
    }
    if (!asking) co_return false;
    co_return co_await microphone_->requestAccess();
}

}  // namespace velmo
