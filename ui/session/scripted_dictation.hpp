#pragma once
// The dictation of a scripted run: no microphone and no speech model, only a fixed audio script
// and a recogniser that plays the state a check asks for, so every phase of the dictation line
// can be shown without a voice.
#include <asio/any_io_executor.hpp>

#include <memory>
#include <string_view>

namespace velmo {

class Dictation;

// What the scripted recogniser speaks for the states that speak.
inline constexpr std::string_view kScriptedDictationSentence =
    "Thursday works for me, I can bring the printed samples and we go through them together.";

// The pipeline for a state text, compared exactly: "denied", "download", "downloading",
// "unavailable", "quiet" and "failed" play their state; any other text speaks the sentence as
// "listening" does. Its recognitions run on `executor`.
[[nodiscard]] std::shared_ptr<Dictation> scriptedDictation(std::string_view state, const asio::any_io_executor& executor);

}  // namespace velmo
