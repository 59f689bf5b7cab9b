/*
 * Builds the process's `Feedback` out of a sound player, a haptics performer and three callbacks.
 * The sound mode picks the player once, at launch, while the user's switches are looked up again
 * whenever a callback asks for them. A part the desktop does not supply gets a default, so
 * `Feedback` is handed no null player, performer or input callback.
 */
#include "ui/session/feedback_launch.hpp"

#include <unistd.h>

#include <optional>
#include <string>

#include "ui/settings/settings_model.hpp"

namespace velmo {

void LoggingSoundPlayer::play(FeedbackMoment moment) {
    const std::string line = "feedback sound " + std::string(rawValue(moment)) + "\n";
    // One write, so lines of several threads or processes never interleave.
    [[maybe_unused]] const ssize_t written = ::write(descriptor_, line.data(), line.size());
}

std::shared_ptr<Feedback> FeedbackLaunch::makeFeedback(const LaunchOptions& options,
                                                       std::shared_ptr<const Switches> switches, Desktop desktop) {
    std::shared_ptr<FeedbackSoundPlaying> sounds;
    switch (options.sound) {
    case LaunchOptions::SoundMode::live:
        sounds = desktop.makeLivePlayer ? desktop.makeLivePlayer() : nullptr;
        break;
    case LaunchOptions::SoundMode::log:
        sounds = std::make_shared<LoggingSoundPlayer>();
        break;
    case LaunchOptions::SoundMode::silent:
        break;
    }
    // Still null in silent mode, and in live mode when the desktop has no player maker or its
    // maker returns null.
    if (!sounds) sounds = std::make_shared<SilentSoundPlayer>();
    auto haptics = desktop.haptics ? desktop.haptics : std::make_shared<NoHaptics>();
    auto currentInput = desktop.currentInput ? desktop.currentInput : [] { return FeedbackInput::programmatic; };
    const auto device = [switches]() -> std::optional<DeviceSettings> {
        // The strong pointer lasts for this one read, so the callbacks never keep the settings
        // alive; once the settings are gone, haptics count as off.
        const auto settings = switches ? switches->settings.lock() : nullptr;
        if (!settings) return std::nullopt;
        return settings->device().get();
    };
    // Copied out of `options`, a reference that the callback below may outlive.
    const bool logs = options.sound == LaunchOptions::SoundMode::log;
    auto soundsOn = [device, logs] {
        if (logs) return true;
        const auto settings = device();
        return settings && settings->playsSounds;
    };
    auto hapticsOn = [device] {
        const auto settings = device();
        return settings && settings->playsHaptics;
    };
    return std::make_shared<Feedback>(std::move(sounds), std::move(haptics), std::move(currentInput),
                                      std::move(soundsOn), std::move(hapticsOn));
}

}  // namespace velmo
