#pragma once
// The live recogniser: pocketsphinx over the models SpeechModelAssets keeps. Each recognition
// brings its chunks to 16 kHz mono through one cached converter, feeds the decoder on the
// blocking pool, reports the words of the utterance in progress as volatile text, and one final
// text when the decoder hears the silence after an utterance (and at the end of the audio). The
// decoder hears no punctuation, so none is written.
//
// Loading a model takes a second or more, so an idle decoder per language is kept between
// recognitions: prepare() loads one ahead, a recognition takes it and gives it back when it
// ends. Speech never leaves this computer.
#include <asio/awaitable.hpp>

#include <memory>

#include "core/dictation/speech_model_assets.hpp"
#include "core/dictation/speech_recognizing.hpp"

namespace velmo {

class AsyncRuntime;

class PocketsphinxRecognizer final : public SpeechRecognizing {
public:
    // Recognitions run on the workers of `runtime`, decoding and loading on its blocking pool.
    PocketsphinxRecognizer(SpeechModelAssets assets, AsyncRuntime& runtime);
    ~PocketsphinxRecognizer() override;

    asio::awaitable<DictationModelState> modelState(DictationLanguage language) override;
    // Throws modelUnsupported or modelDownloadFailed.
    asio::awaitable<void> installModel(DictationLanguage language, Progress progress) override;
    // Loads the language's decoder ahead of a recognition; a failure is only logged.
    asio::awaitable<void> prepare(DictationLanguage language) override;
    // Ends with modelUnsupported at once when the language has no model in place, with
    // recognitionFailed when the model cannot be loaded or the audio cannot be converted or
    // decoded, and without error once the chunks have ended and the last final is delivered.
    [[nodiscard]] AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk> audio,
                                                           DictationLanguage language) override;

    [[nodiscard]] const SpeechModelAssets& assets() const noexcept { return *assets_; }

private:
    class Decoders;

    std::shared_ptr<const SpeechModelAssets> assets_;
    AsyncRuntime& runtime_;
    std::shared_ptr<Decoders> decoders_;
};

}  // namespace velmo
