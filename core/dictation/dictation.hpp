#pragma once
// One source's audio turned into a stream of dictation events: a level per chunk, the start and
// end of silence, the running transcript, and at the end the settled transcript or a failure with
// the text confirmed so far. No work of it runs on the caller's thread: the checks of a start
// and the dictation's two tasks (one forwarding audio, one reading the recogniser) run on the
// worker pool, and both tasks produce into the one event stream.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>

#include "core/dictation/dictation_audio_source.hpp"
#include "core/dictation/dictation_event.hpp"
#include "core/dictation/microphone_access.hpp"
#include "core/dictation/speech_recognizing.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class Dictation {
public:
    // A source that does not record (an audio file) is paired with no microphone. The checks and
    // tasks run on `executor`, the shared worker pool unless given.
    Dictation(std::shared_ptr<DictationAudioSource> source, std::shared_ptr<SpeechRecognizing> recognizer,
              std::shared_ptr<MicrophoneAccess> microphone);
    Dictation(std::shared_ptr<DictationAudioSource> source, std::shared_ptr<SpeechRecognizing> recognizer,
              std::shared_ptr<MicrophoneAccess> microphone, asio::any_io_executor executor);

    [[nodiscard]] const std::shared_ptr<DictationAudioSource>& source() const noexcept { return source_; }
    [[nodiscard]] const std::shared_ptr<SpeechRecognizing>& recognizer() const noexcept { return recognizer_; }
    [[nodiscard]] const std::shared_ptr<MicrophoneAccess>& microphone() const noexcept { return microphone_; }

    // Checks the language's model, then, for a recording source, the permission (asking the user
    // where they were never asked), then starts the source; throws DictationFailure at the first
    // check that fails, and the source's own failure unchanged, leaving nothing running. The
    // events follow until Finished or Failed and the stream's end; dropping the stream before
    // then cancels the dictation without a closing event, and leaves the source to its owner to
    // stop. One dictation at a time: start the next once the last stream has ended.
    asio::awaitable<AsyncStream<DictationEvent>> start(DictationLanguage language) const;
    // Stops the source: the running dictation drains and finishes, as when the source is stopped
    // directly.
    asio::awaitable<void> stop() const;
    // Whether the source may record: always for one that does not use the microphone; for one that
    // does, whether the permission is granted, or, where the user was never asked and `asking`,
    // what they answer.
    asio::awaitable<bool> canUseMicrophone(bool asking) const;

private:
    asio::awaitable<void> checkPermission() const;

    const std::shared_ptr<DictationAudioSource> source_;
    const std::shared_ptr<SpeechRecognizing> recognizer_;
    const std::shared_ptr<MicrophoneAccess> microphone_;
    const asio::any_io_executor executor_;
};

}  // namespace velmo
