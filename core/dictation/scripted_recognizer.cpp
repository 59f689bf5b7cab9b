/*
 * Plays a recogniser from a script, without looking at the sound. recognize() counts the chunks
 * that arrive and yields the updates filed under each index, then those for the end of the audio.
 * installModel() reports its steps and then stalls, fails or marks the language installed, which
 * modelState() answers from then on. The states, the installs and the prepared languages each have
 * their own mutex, and no method holds two at once.
 */
#include "core/dictation/scripted_recognizer.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "core/dictation/dictation_failure.hpp"
#include "platform/async/produced_stream.hpp"
#include "platform/text/text_split.hpp"

namespace velmo {
namespace {

// Files one growing prefix per word and the whole sentence for the end. "a  b" gives "a" at chunk
// 0, "a b" at chunk 1 and "a  b" at the end: the volatile text has single spaces, the final text
// keeps the sentence as written.
ScriptedRecognizer::Script sentenceScript(std::string_view sentence, std::optional<ScriptedRecognizer::States> states) {
    ScriptedRecognizer::Script script;
    std::string prefix;
    int index = 0;
    for (const auto word : splitText(sentence, ' ')) {
        // Doubled spaces split into empty words; skipping them keeps the indexes without gaps.
        if (word.empty()) continue;
        if (!prefix.empty()) prefix += ' ';
        prefix += word;
        script.script[index++] = {RecognitionUpdate::makeVolatile(prefix)};
    }
    script.atEnd = {RecognitionUpdate::makeFinal(std::string(sentence))};
    script.states = states ? std::move(*states)
                           : ScriptedRecognizer::States{{DictationLanguage::german, DictationModelState::installed},
                                                        {DictationLanguage::english, DictationModelState::installed}};
    script.downloadSteps = {0.25, 0.5, 0.75};
    return script;
}

// A stalled installation sleeps in steps of this length until its task is cancelled.
constexpr std::chrono::seconds kScriptedStallStep{60};

}  // namespace

// states_ is copied from script_, not from the parameter, which has been moved from by then; this
// needs script_ to be declared before states_.
ScriptedRecognizer::ScriptedRecognizer(Script script, asio::any_io_executor executor, Sleep sleep)
    : script_(std::move(script)), executor_(std::move(executor)), sleep_(std::move(sleep)), states_(script_.states) {}

ScriptedRecognizer::ScriptedRecognizer(std::string_view sentence, std::optional<States> states,
                                       asio::any_io_executor executor, Sleep sleep)
    : ScriptedRecognizer(sentenceScript(sentence, std::move(states)), std::move(executor), std::move(sleep)) {}

asio::awaitable<DictationModelState> ScriptedRecognizer::modelState(DictationLanguage language) {
    std::lock_guard lock(statesMutex_);
    const auto found = states_.find(language);
    // A language without an entry counts as unsupported, and asking does not add one.
    co_return found == states_.end() ? DictationModelState::unsupported : found->second;
}

asio::awaitable<void> ScriptedRecognizer::installModel(DictationLanguage language, Progress progress) {
    // Checked before any progress is reported. A language already installed is not turned away: it
    // runs through the steps and is recorded again.
    if (co_await modelState(language) == DictationModelState::unsupported) {
        throw DictationFailure(DictationError::modelUnsupported);
    }
    for (const double step : script_.downloadSteps) {
        if (progress) progress(step);
    }
    // Tested before downloadFails, so a script that sets both stalls. A cancelled stall returns
    // without reporting 1.0 and leaves state and installs as they were.
    if (script_.downloadStalls) {
        // Sleeps again after every step; the task's cancellation ends the stall without an error.
        while (co_await sleptOut(sleep_, kScriptedStallStep)) continue;
        co_return;
    }
    if (script_.downloadFails) throw DictationFailure(DictationError::modelDownloadFailed);
    if (progress) progress(1.0);
    {
        // The block releases this lock before the next one is taken.
        std::lock_guard lock(statesMutex_);
        states_[language] = DictationModelState::installed;
    }
    std::lock_guard lock(installsMutex_);
    installs_.push_back(language);
}

asio::awaitable<void> ScriptedRecognizer::prepare(DictationLanguage language) {
    std::lock_guard lock(preparedMutex_);
    prepared_.push_back(language);
    co_return;
}

AsyncStream<RecognitionUpdate> ScriptedRecognizer::recognize(AsyncStream<AudioChunk> audio, DictationLanguage) {
    // Shared, since a task's body is copied; only the one recognition task reads it.
    auto chunks = std::make_shared<AsyncStream<AudioChunk>>(std::move(audio));
    // The script is captured by copy, so the running task does not read the recogniser's own
    // members.
    auto answer = [chunks,
                   script = script_](AsyncStream<RecognitionUpdate>::Continuation out) -> asio::awaitable<void> {
        int index = 0;
        while (co_await chunks->next()) {
            // Compared before the chunk is answered: with failsAfter 3, chunks 0 to 2 are
            // answered, and chunk 3 throws without its updates or those of atEnd. If the audio
            // ends sooner, nothing fails.
            if (script.failsAfter && index >= *script.failsAfter)
                throw DictationFailure(DictationError::recognitionFailed);
            // A chunk without an entry is counted but answers nothing, as when the audio has more
            // chunks than the sentence has words.
            if (const auto found = script.script.find(index); found != script.script.end()) {
                for (const auto& update : found->second) out.yield(update);
            }
            ++index;
        }
        for (const auto& update : script.atEnd) out.yield(update);
    };
    return produceStream<RecognitionUpdate>(executor_, std::move(answer));
}

ScriptedRecognizer::States ScriptedRecognizer::states() const {
    std::lock_guard lock(statesMutex_);
    return states_;
}

std::vector<DictationLanguage> ScriptedRecognizer::installs() const {
    std::lock_guard lock(installsMutex_);
    return installs_;
}

std::vector<DictationLanguage> ScriptedRecognizer::prepared() const {
    std::lock_guard lock(preparedMutex_);
    return prepared_;
}

}  // namespace velmo
