#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmo {

struct OnboardingOptions;

// The intro film's sound written as a file at start, when the onboarding's launch option asks for
// it (--intro-sound-export), so that it can be listened to outside the film.
namespace IntroSoundExport {

inline constexpr std::string_view fileName = "velmo-intro.wav";
inline constexpr std::string_view optionKey = "VelmoIntroSoundExport";

// Whether the options ask for the file: the key given as a flag, or with YES, true or 1.
[[nodiscard]] bool isAsked(const OnboardingOptions& options);

// Renders the full film's sound for a 640 by 560 stage at 44,100 Hz and writes it as `fileName`
// into `folder`, made for the user alone (0700); never into the shared temporary folder, where
// another local user could take the name first. A failure, or no folder, is logged in one line
// and otherwise ignored. Returns whether the file was written.
bool write(const std::optional<std::filesystem::path>& folder);

}  // namespace IntroSoundExport
}  // namespace velmo
