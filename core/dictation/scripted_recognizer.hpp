#pragma once
#include <asio/any_io_executor.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/dictation/speech_recognizing.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// A recogniser that answers each chunk with scripted updates and plays model states and
// installations from a script, recording what was installed and prepared.
class ScriptedRecognizer final : public SpeechRecognizing {
public:
    using States = std::map<DictationLanguage, DictationModelState>;

    struct Script {
        // The updates answered when the chunk of that index (from 0 within one recognition) arrives.
        std::map<int, std::vector<RecognitionUpdate>> script{};
        // The updates answered when the audio ends.
        std::vector<RecognitionUpdate> atEnd{};
        // A language missing here is unsupported.
        States states{};
        // The fractions every installation reports before its outcome.
        std::vector<double> downloadSteps{};
        // Every installation fails after its steps.
        bool downloadFails = false;
        // The index of the chunk at which recognition fails; none: it never fails.
        std::optional<int> failsAfter{};
        // Every installation hangs after its steps until it is cancelled.
        bool downloadStalls = false;
    };

    // Recognitions run as tasks on `executor`; a stalled installation waits through `sleep`.
    explicit ScriptedRecognizer(Script script, asio::any_io_executor executor, Sleep sleep = systemSleep());
    // Recognises a sentence word by word: chunk i answers the first i + 1 words as volatile text,
    // and the end of the audio answers the whole sentence as final. Without states both languages
    // are installed; installations report 0.25, 0.5 and 0.75 before 1.
    ScriptedRecognizer(std::string_view sentence, std::optional<States> states, asio::any_io_executor executor,
                       Sleep sleep = systemSleep());

    asio::awaitable<DictationModelState> modelState(DictationLanguage language) override;
    asio::awaitable<void> installModel(DictationLanguage language, Progress progress) override;
    asio::awaitable<void> prepare(DictationLanguage language) override;
    // The language is not looked at.
    [[nodiscard]] AsyncStream<RecognitionUpdate> recognize(AsyncStream<AudioChunk> audio,
                                                           DictationLanguage language) override;

    [[nodiscard]] const std::map<int, std::vector<RecognitionUpdate>>& script() const noexcept {
        return script_.script;
    }
    [[nodiscard]] const std::vector<RecognitionUpdate>& atEnd() const noexcept { return script_.atEnd; }
    [[nodiscard]] std::optional<int> failsAfter() const noexcept { return script_.failsAfter; }
    [[nodiscard]] const std::vector<double>& downloadSteps() const noexcept { return script_.downloadSteps; }
    [[nodiscard]] bool downloadFails() const noexcept { return script_.downloadFails; }
    [[nodiscard]] bool downloadStalls() const noexcept { return script_.downloadStalls; }
    [[nodiscard]] States states() const;
    // The languages installed and prepared so far, in order.
    [[nodiscard]] std::vector<DictationLanguage> installs() const;
    [[nodiscard]] std::vector<DictationLanguage> prepared() const;

private:
    // The fixed parts of the script; its states change with installations, under their own lock.
    const Script script_;
    asio::any_io_executor executor_;
    Sleep sleep_;
    mutable std::mutex statesMutex_;
    States states_;
    mutable std::mutex installsMutex_;
    std::vector<DictationLanguage> installs_;
    mutable std::mutex preparedMutex_;
    std::vector<DictationLanguage> prepared_;
};

}  // namespace velmo
