/*
 * Builds a dictation pipeline from an audio source, a recogniser and a microphone answer, all
 * scripted. The state text picks which of them departs from the default of audible speech, a
 * spoken sentence and granted access. Each call makes its own parts.
 */
#include "ui/session/scripted_dictation.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "core/dictation/dictation.hpp"
#include "core/dictation/fixed_microphone_access.hpp"
#include "core/dictation/scripted_audio_source.hpp"
#include "core/dictation/scripted_recognizer.hpp"

namespace velmo {
namespace {

// Nine tenths of a second of speech, or four seconds of near silence; both stay open as a
// microphone does.
std::shared_ptr<DictationAudioSource> speechAudio() {
    // The first argument counts tenths of a second: 9 gives the 0.9 seconds here, 40 the four
    // seconds of the quiet source.
    return std::make_shared<ScriptedAudioSource>(9, false, true, 0.55F);
}
std::shared_ptr<DictationAudioSource> quietAudio() {
    return std::make_shared<ScriptedAudioSource>(40, false, true, 0.02F);
}

ScriptedRecognizer::States both(DictationModelState state) {
    return {{DictationLanguage::german, state}, {DictationLanguage::english, state}};
}

const std::vector<double> kSteps{0.25, 0.5, 0.75};

// The default steps are copied into the by-value parameter, so moving them on leaves the shared
// constant whole.
ScriptedRecognizer::Script silent(DictationModelState state, std::vector<double> steps = kSteps, bool stalls = false) {
    return ScriptedRecognizer::Script{.states = both(state), .downloadSteps = std::move(steps), .downloadStalls = stalls};
}

}  // namespace

std::shared_ptr<Dictation> scriptedDictation(std::string_view state, const asio::any_io_executor& executor) {
    const auto granted = [] { return std::make_shared<FixedMicrophoneAccess>(MicrophoneStatus::granted, true); };
    // Capturing the executor by reference holds because these lambdas are called before the
    // function returns and are not stored.
    const auto speaking = [&executor] {
        return std::make_shared<ScriptedRecognizer>(kScriptedDictationSentence, std::nullopt, executor);
    };
    const auto playing = [&executor](ScriptedRecognizer::Script script) {
        return std::make_shared<ScriptedRecognizer>(std::move(script), executor);
    };
    if (state == "denied") {
        return std::make_shared<Dictation>(speechAudio(), speaking(),
                                           std::make_shared<FixedMicrophoneAccess>(MicrophoneStatus::denied, true));
    }
    if (state == "download" || state == "downloading") {
        // Both states replace the default steps with the single 0.42; the comparison sets the
        // stall flag for "downloading" alone.
        return std::make_shared<Dictation>(
            speechAudio(), playing(silent(DictationModelState::needsDownload, {0.42}, state == "downloading")), granted());
    }
    if (state == "unavailable") {
        return std::make_shared<Dictation>(speechAudio(), playing(silent(DictationModelState::unsupported)), granted());
    }
    if (state == "quiet") {
        return std::make_shared<Dictation>(quietAudio(), playing(silent(DictationModelState::installed)), granted());
    }
    if (state == "failed") {
        ScriptedRecognizer::Script script = silent(DictationModelState::installed);
        script.script = {{0, {RecognitionUpdate::makeFinal("Thursday works for me.")}}};
        script.failsAfter = 3;
        return std::make_shared<Dictation>(speechAudio(), playing(std::move(script)), granted());
    }
    // An empty or misspelt state ends here too, and so speaks instead of reporting an error.
    return std::make_shared<Dictation>(speechAudio(), speaking(), granted());
}

}  // namespace velmo
