#pragma once
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/feedback_tokens.hpp"

namespace velmo {

// The feedback sounds, synthesised at start from their tokens and written as small wave files.
namespace FeedbackSound {

inline constexpr double kSampleRate = FeedbackTokens::sampleRate;
// Pitch factors of the three variants a moment rotates through.
inline constexpr std::array<double, 3> kDetunes = FeedbackTokens::variants;

// Mono samples of a sound, its loudest sample at the sound's peak level.
[[nodiscard]] std::vector<float> render(const FeedbackSoundSpec& spec, double detune, double sampleRate);
// The three variants of a moment's sound; none for a moment without one.
[[nodiscard]] std::optional<std::array<std::vector<float>, 3>> variants(FeedbackMoment moment);
// A 16-bit mono PCM wave file of the samples.
[[nodiscard]] std::string wavData(const std::vector<float>& samples, double sampleRate);

}  // namespace FeedbackSound

// Writes every variant of every moment's sound into the folder as "<moment>-<variant>.wav", each
// file whole or not at all, and gives each moment's written files in variant order. Blocking: the
// callers run it away from the main thread. The folder is made for the user alone (0700); one that is
// a link, another user's or open to others is refused, and then nothing is written. A variant that
// cannot be written is skipped.
[[nodiscard]] std::map<FeedbackMoment, std::vector<std::filesystem::path>> prepareFeedbackSounds(
    const std::filesystem::path& folder);

}  // namespace velmo
