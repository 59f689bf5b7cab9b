#include "ui/session/intro_sound_export.hpp"

#include <exception>
#include <string>

#include "platform/files/diagnostics_file.hpp"
#include "platform/log/logger.hpp"
#include "ui/onboarding/intro_sound.hpp"
#include "ui/onboarding/intro_sound_error.hpp"
#include "ui/session/launch_options.hpp"

namespace velmo {
namespace {

const Logger& introExportLog() {
    static const Logger logger("velmo", "onboarding");
    return logger;
}

}  // namespace

bool IntroSoundExport::isAsked(const OnboardingOptions& options) {
    return options.exportsSound;
}

bool IntroSoundExport::write(const std::optional<std::filesystem::path>& folder) {
    if (!folder) {
        introExportLog().error("The intro sound was not written: no private folder for it");
        return false;
    }
    std::string wav;
    try {
        const auto cues = IntroSoundCues::film(false, Size{640, 560});
        wav = IntroSound::render(*cues, IntroSound::Layers::all, 44'100).wavData();
    } catch (const IntroSoundError& error) {
        // The film's own cues never throw; should they, the run goes on without the file.
        introExportLog().error("The intro sound was not written: %{public}s (%{public}s)",
                               std::string_view(error.what()), std::string_view(error.detail()));
        return false;
    }
    // writeDiagnosticsBytes logs its own failure in one line.
    return writeDiagnosticsBytes(wav, fileName, *folder);
}

}  // namespace velmo
