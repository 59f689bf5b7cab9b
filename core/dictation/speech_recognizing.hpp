#pragma once
#include <asio/awaitable.hpp>

#include <functional>

#include "core/dictation/audio_chunk.hpp"
#include "core/dictation/dictation_values.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

// Turns chunks of audio into recognised text, and keeps the speech model of each language.
class SpeechRecognizing {
public:
    // A fraction of an installation, 0 to 1.
    using Progress = std::function<void(double)>;

    virtual ~SpeechRecognizing() = default;

    virtual asio::awaitable<DictationModelState> modelState(DictationLanguage language) = 0;
    // Installs the language's model, reporting progress; throws DictationFailure.
    virtual asio::awaitable<void> installModel(DictationLanguage language, Progress progress) = 0;
    // Readies the recogniser for a language ahead of a dictation.
    virtual asio::awaitable<void> prepare(DictationLanguage language) = 0;
    // Recognises the chunks as they come. The updates end without error once the chunks have
    // ended and the last results are delivered, or with an error; dropping the update stream
    // cancels the recognition.
    [[nodiscard]] virtual AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk> audio,
                                                                   DictationLanguage language) = 0;
};

}  // namespace velmo
